#pragma once
// A pointer-hit filter for a user-interface element: the element takes pointer hits only while
// its object and all of its ancestors are active, wherever the pointer is.

#include "platform/Object.h"
#include "platform/UI.h"

class IgnoreUiRaycastWhenInactive : public ComponentOf<IgnoreUiRaycastWhenInactive>, public PointerHitFilter
{
public:
    static constexpr const char* kKindName = "IgnoreUiRaycastWhenInactive";

    bool IsHitValid(glm::vec2 screenPoint) const override;
};
