#include "platform/Ads.h"

#include "platform/Log.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace
{
using Clock = std::chrono::steady_clock;

std::chrono::nanoseconds Seconds(double seconds)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(std::max(0.0, seconds)));
}

std::mutex& SimulationMutex()
{
    static std::mutex mutex;
    return mutex;
}
AdsSimulation& Simulation()
{
    static AdsSimulation simulation;
    return simulation;
}

struct AdsRecord
{
    std::mutex mutex;
    std::vector<AdsLogEntry> requests;
    int shown = 0;
    std::vector<InterstitialAd*> live;   // every advert object not yet destroyed
};
// Never destroyed: an advert worker may still be finishing while statics go away at exit.
AdsRecord& Record()
{
    static AdsRecord* const record = new AdsRecord;
    return *record;
}

std::string DescribeExtras(const AdRequest& request)
{
    std::string text;
    for (const auto& [key, value] : request.extras)
        text += (text.empty() ? "" : ", ") + key + "=" + value;
    return text.empty() ? "no extras" : text;
}
}   // namespace

AdRequest& AdRequest::AddExtra(const std::string& key, const std::string& value)
{
    for (auto& extra : extras)
        if (extra.first == key)
        {
            extra.second = value;
            return *this;
        }
    extras.emplace_back(key, value);
    return *this;
}

std::string AdRequest::Extra(const std::string& key) const
{
    for (const auto& extra : extras)
        if (extra.first == key)
            return extra.second;
    return {};
}

// ---------------------------------------------------------------- the advert and its worker

namespace
{
enum class Phase
{
    Idle,   // created, or a load failed
    Loading,
    Loaded,
    Showing,
    Spent   // shown and closed: an advert is shown once
};

enum class TaskKind
{
    Load,
    Fail,   // report a failure without loading
    Open,
    Closed,
    Leaving
};

struct Task
{
    TaskKind kind = TaskKind::Load;
    std::string message;    // Fail, and a Load that is to fail
    double seconds = 0.0;   // Load: how long it takes; Open: when the advert closes itself
};
}   // namespace

struct InterstitialAd::State
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Task> tasks;
    bool stop = false;
    Phase phase = Phase::Idle;
    bool autoClose = false;
    bool shown = false;             // Show succeeded once
    bool closedDelivered = false;   // the closed event has gone to every subscriber
    Clock::time_point closeAt;
    InterstitialAd* self = nullptr;   // null once the advert object is gone

    std::vector<AdEventHandler> loaded, opening, closed, leaving;
    std::vector<AdFailedToLoadHandler> failed;
};

namespace
{
// Calls each handler with the state unlocked, so a handler may use the advert (IsLoaded, Show)
// and the destructor may run meanwhile on another thread; it then waits for this handler and
// stops the rest.
template<class Handler, class Args>
void Deliver(InterstitialAd::State& s, std::unique_lock<std::mutex>& lock, const std::vector<Handler>& list,
             const Args& args)
{
    const std::vector<Handler> handlers = list;
    for (const Handler& handler : handlers)
    {
        if (s.stop || s.self == nullptr)
            return;
        InterstitialAd& sender = *s.self;
        lock.unlock();
        try
        {
            handler(sender, args);
        }
        catch (const std::exception& e)
        {
            LogError(std::string("an advert event handler failed: ") + e.what());
        }
        catch (...)
        {
            LogError("an advert event handler failed");
        }
        lock.lock();
    }
}
}   // namespace

namespace
{
// What a task does once its time has come (a load's wait is over). The state is locked; handlers
// run with it unlocked.
void Perform(InterstitialAd::State& s, std::unique_lock<std::mutex>& lock, const Task& task)
{
    switch (task.kind)
    {
    case TaskKind::Load:
        if (task.message.empty())
        {
            s.phase = Phase::Loaded;
            Deliver(s, lock, s.loaded, AdEventArgs{});
        }
        else
        {
            s.phase = Phase::Idle;
            Deliver(s, lock, s.failed, AdFailedToLoadEventArgs{task.message});
        }
        break;
    case TaskKind::Fail:
        Deliver(s, lock, s.failed, AdFailedToLoadEventArgs{task.message});
        break;
    case TaskKind::Open:
        if (s.phase == Phase::Showing && task.seconds >= 0.0)
        {
            s.autoClose = true;
            s.closeAt = Clock::now() + Seconds(task.seconds);
        }
        Deliver(s, lock, s.opening, AdEventArgs{});
        break;
    case TaskKind::Closed:
        Deliver(s, lock, s.closed, AdEventArgs{});
        s.closedDelivered = true;
        break;
    case TaskKind::Leaving:
        Deliver(s, lock, s.leaving, AdEventArgs{});
        break;
    }
}

// A shown advert whose time is up closes itself.
void CloseByItself(InterstitialAd::State& s, std::unique_lock<std::mutex>& lock)
{
    s.phase = Phase::Spent;
    s.autoClose = false;
    Deliver(s, lock, s.closed, AdEventArgs{});
    s.closedDelivered = true;
}

#ifdef __EMSCRIPTEN__
// The page has one thread: the worker's steps run as timers of the browser's event loop instead,
// so events still arrive after the call that caused them, never inside it.
void ScheduleStep(const std::shared_ptr<InterstitialAd::State>& state, double seconds);

void Step(void* arg)
{
    const std::unique_ptr<std::shared_ptr<InterstitialAd::State>> owned(
        static_cast<std::shared_ptr<InterstitialAd::State>*>(arg));
    const std::shared_ptr<InterstitialAd::State> state = *owned;
    InterstitialAd::State& s = *state;
    std::unique_lock<std::mutex> lock(s.mutex);
    while (!s.stop && !s.tasks.empty())
    {
        Task task = s.tasks.front();
        s.tasks.pop_front();
        if (task.kind == TaskKind::Load && task.seconds > 0.0)
        {
            // The load takes its time: the task comes back when it is over.
            const double wait = task.seconds;
            task.seconds = 0.0;
            s.tasks.push_front(std::move(task));
            ScheduleStep(state, wait);
            return;
        }
        Perform(s, lock, task);
    }
    if (s.stop || s.phase != Phase::Showing || !s.autoClose)
        return;
    const auto left = std::chrono::duration<double>(s.closeAt - Clock::now()).count();
    if (left > 0.0)
        ScheduleStep(state, left);
    else
        CloseByItself(s, lock);
}

void ScheduleStep(const std::shared_ptr<InterstitialAd::State>& state, double seconds)
{
    emscripten_async_call(&Step, new std::shared_ptr<InterstitialAd::State>(state),
                          int(std::ceil(std::max(0.0, seconds) * 1000.0)));
}
#endif

// The worker hears of a new task or of the advert going away.
void Wake(const std::shared_ptr<InterstitialAd::State>& state)
{
#ifdef __EMSCRIPTEN__
    ScheduleStep(state, 0.0);
#else
    state->wake.notify_all();
#endif
}
}   // namespace

// The worker owns a share of the state, so it can finish safely even when the advert object
// was destroyed from inside one of its handlers.
void InterstitialAd::Run(std::shared_ptr<State> state)
{
    State& s = *state;
    std::unique_lock<std::mutex> lock(s.mutex);
    while (!s.stop)
    {
        if (s.tasks.empty())
        {
            const auto ready = [&s]
            {
                return s.stop || !s.tasks.empty();
            };
            if (s.phase == Phase::Showing && s.autoClose)
            {
                if (s.wake.wait_until(lock, s.closeAt, ready))
                    continue;
                CloseByItself(s, lock);
            }
            else
            {
                s.wake.wait(lock, ready);
            }
            continue;
        }

        const Task task = s.tasks.front();
        s.tasks.pop_front();
        if (task.kind == TaskKind::Load &&
            s.wake.wait_for(lock, Seconds(task.seconds), [&s] { return s.stop; }))
            return;
        Perform(s, lock, task);
    }
}

InterstitialAd::InterstitialAd(std::string unitId)
    : adUnitId(std::move(unitId)), state(std::make_shared<State>())
{
    state->self = this;
#ifndef __EMSCRIPTEN__
    worker = std::thread(&InterstitialAd::Run, state);
#endif
    AdsRecord& record = Record();
    const std::lock_guard<std::mutex> lock(record.mutex);
    record.live.push_back(this);
}

InterstitialAd::~InterstitialAd()
{
    {
        AdsRecord& record = Record();
        const std::lock_guard<std::mutex> lock(record.mutex);
        record.live.erase(std::remove(record.live.begin(), record.live.end(), this), record.live.end());
    }
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        state->stop = true;
        state->self = nullptr;
    }
    Wake(state);
    if (!worker.joinable())
        return;
    if (worker.get_id() == std::this_thread::get_id())
        worker.detach();   // destroyed by one of its own handlers: the worker stops after it returns
    else
        worker.join();
}

void InterstitialAd::SubscribeLoaded(AdEventHandler handler)
{
    const std::lock_guard<std::mutex> lock(state->mutex);
    state->loaded.push_back(std::move(handler));
}

void InterstitialAd::SubscribeFailedToLoad(AdFailedToLoadHandler handler)
{
    const std::lock_guard<std::mutex> lock(state->mutex);
    state->failed.push_back(std::move(handler));
}

void InterstitialAd::SubscribeOpening(AdEventHandler handler)
{
    const std::lock_guard<std::mutex> lock(state->mutex);
    state->opening.push_back(std::move(handler));
}

void InterstitialAd::SubscribeClosed(AdEventHandler handler)
{
    const std::lock_guard<std::mutex> lock(state->mutex);
    state->closed.push_back(std::move(handler));
}

void InterstitialAd::SubscribeLeavingApplication(AdEventHandler handler)
{
    const std::lock_guard<std::mutex> lock(state->mutex);
    state->leaving.push_back(std::move(handler));
}

void InterstitialAd::LoadAd(const AdRequest& request)
{
    const AdsSimulation simulation = GetAdsSimulation();
    Task task;
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        if (state->phase == Phase::Loading || state->phase == Phase::Loaded || state->phase == Phase::Showing)
        {
            LogWarning("ads: the interstitial is already loading or loaded; the new request is ignored");
            return;
        }
        if (state->phase == Phase::Spent)
        {
            task.kind = TaskKind::Fail;
            task.message = "The interstitial has already been shown; create a new one";
        }
        else
        {
            state->phase = Phase::Loading;
            task.kind = TaskKind::Load;
            task.seconds = simulation.loadDelaySeconds;
            task.message =
                adUnitId.empty() ? std::string("The ad unit identifier is empty") : simulation.forcedFailure;
        }
    }

    // Recorded before the worker hears of the request: once it has, a handler may destroy this
    // advert at any moment, so nothing below the hand-over may touch it.
    // The unit identifier stays out of the diagnostic log; the record keeps it for tests.
    Log("ads: interstitial requested (" + DescribeExtras(request) + ")");
    {
        AdsRecord& record = Record();
        const std::lock_guard<std::mutex> lock(record.mutex);
        record.requests.push_back(AdsLogEntry{adUnitId, request.extras});
    }
    std::shared_ptr<State> s = state;
    {
        const std::lock_guard<std::mutex> lock(s->mutex);
        s->tasks.push_back(std::move(task));
    }
    Wake(s);
}

bool InterstitialAd::IsLoaded() const
{
    const std::lock_guard<std::mutex> lock(state->mutex);
    return state->phase == Phase::Loaded;
}

bool InterstitialAd::Show()
{
    // A handler may destroy this advert as soon as the worker sees the task; keep the state.
    const std::shared_ptr<State> s = state;
    const AdsSimulation simulation = GetAdsSimulation();
    {
        const std::lock_guard<std::mutex> lock(s->mutex);
        if (s->phase != Phase::Loaded)
            return false;
        s->phase = Phase::Showing;
        s->shown = true;
        s->tasks.push_back(Task{TaskKind::Open, {}, simulation.showSeconds});
    }
    {
        AdsRecord& record = Record();
        const std::lock_guard<std::mutex> lock(record.mutex);
        ++record.shown;
    }
    Wake(s);
    return true;
}

bool InterstitialAd::IsShowing() const
{
    const std::lock_guard<std::mutex> lock(state->mutex);
    return state->phase == Phase::Showing;
}

bool InterstitialAd::HasBeenShown() const
{
    const std::lock_guard<std::mutex> lock(state->mutex);
    return state->shown;
}

bool InterstitialAd::Finished() const
{
    const std::lock_guard<std::mutex> lock(state->mutex);
    return state->shown && state->phase == Phase::Spent && state->closedDelivered;
}

void InterstitialAd::Close()
{
    // A handler may destroy this advert as soon as the worker sees the task; keep the state.
    const std::shared_ptr<State> s = state;
    {
        const std::lock_guard<std::mutex> lock(s->mutex);
        if (s->phase != Phase::Showing)
            return;
        s->phase = Phase::Spent;
        s->autoClose = false;
        s->tasks.push_back(Task{TaskKind::Closed, {}, 0.0});
    }
    Wake(s);
}

void InterstitialAd::FollowAdvert()
{
    // A handler may destroy this advert as soon as the worker sees the task; keep the state.
    const std::shared_ptr<State> s = state;
    {
        const std::lock_guard<std::mutex> lock(s->mutex);
        if (s->phase != Phase::Showing)
            return;
        s->tasks.push_back(Task{TaskKind::Leaving, {}, 0.0});
    }
    Wake(s);
}

// ---------------------------------------------------------------- process-wide

void SetAdsSimulation(const AdsSimulation& simulation)
{
    const std::lock_guard<std::mutex> lock(SimulationMutex());
    Simulation() = simulation;
}

AdsSimulation GetAdsSimulation()
{
    const std::lock_guard<std::mutex> lock(SimulationMutex());
    return Simulation();
}

bool AdvertShowing()
{
    AdsRecord& record = Record();
    const std::lock_guard<std::mutex> lock(record.mutex);
    return std::any_of(record.live.begin(), record.live.end(),
                       [](const InterstitialAd* ad) { return ad->IsShowing(); });
}

bool CloseShowingAdvert()
{
    AdsRecord& record = Record();
    const std::lock_guard<std::mutex> lock(record.mutex);
    for (InterstitialAd* ad : record.live)
        if (ad->IsShowing())
        {
            ad->Close();
            return true;
        }
    return false;
}

std::vector<AdsLogEntry> AdsLog()
{
    AdsRecord& record = Record();
    const std::lock_guard<std::mutex> lock(record.mutex);
    return record.requests;
}

int AdsShownCount()
{
    AdsRecord& record = Record();
    const std::lock_guard<std::mutex> lock(record.mutex);
    return record.shown;
}

void ClearAdsLog()
{
    AdsRecord& record = Record();
    const std::lock_guard<std::mutex> lock(record.mutex);
    record.requests.clear();
    record.shown = 0;
}
