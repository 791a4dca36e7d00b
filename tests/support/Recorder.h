#pragma once
// A component that writes every engine entry point it receives to one shared journal, as
// "<object name>:<entry>" with entry one of create, start, physics, frame, late, afterRender,
// destroy. An optional action runs after each line is written, so a test can make a recorder
// do something at an exact point of the frame:
//
//   Recorder* r = o->AddComponent<Recorder>();
//   r->action = [](Recorder& self, const std::string& entry) { if (entry == "frame") ... };
//
// Clear the journal at the start of each test (RecorderJournal().clear()).

#include "platform/Object.h"

#include <functional>
#include <string>
#include <vector>

inline std::vector<std::string>& RecorderJournal()
{
    static std::vector<std::string> journal;
    return journal;
}

class Recorder : public ComponentOf<Recorder>
{
public:
    static constexpr const char* kKindName = "Recorder";

    std::function<void(Recorder& self, const std::string& entry)> action;

    void OnCreate() override { Note("create"); }
    void OnSceneStart() override { Note("start"); }
    void OnPhysicsStep() override { Note("physics"); }
    void OnFrame() override { Note("frame"); }
    void OnLateFrame() override { Note("late"); }
    void OnAfterRender() override { Note("afterRender"); }
    void OnDestroy() override { Note("destroy"); }

private:
    void Note(const std::string& entry)
    {
        RecorderJournal().push_back(gameObject().name + ":" + entry);
        if (action)
            action(*this, entry);
    }
};
