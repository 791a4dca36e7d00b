#pragma once
// The game's component kinds, registered under their names so content files (templates and
// scenes) can create them. The engine's own kinds (Camera, MeshRenderer, AudioSource, the UI
// widgets) are registered with them.

// Registers every game kind. Calling it again is harmless.
void RegisterGameKinds();
