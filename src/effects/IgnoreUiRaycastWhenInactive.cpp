/*
 * Accepts or refuses pointer hits by active state alone, ignoring position.
 */
#include "effects/IgnoreUiRaycastWhenInactive.h"

bool IgnoreUiRaycastWhenInactive::IsHitValid(glm::vec2 /*screenPoint*/) const
{
    return gameObject().ActiveInHierarchy();
}
