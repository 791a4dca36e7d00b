#include "platform/OpenALAudio.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/UI.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
// The scene is left-handed with +Z forward, OpenAL right-handed with -Z forward: mirroring z maps
// one onto the other and keeps +X on the listener's right.
glm::vec3 ToAL(const glm::vec3& v)
{
    return {v.x, v.y, -v.z};
}

// A clip's handle carries the serial of the device that made its buffer as well as the buffer's
// index, so a clip played again by a later device (tests open several) gets a buffer of its own
// instead of a name that means nothing, or something else, there.
constexpr unsigned kBufferIndexBits = 20;
constexpr unsigned kBufferIndexMask = (1u << kBufferIndexBits) - 1;
constexpr unsigned kSerialCount = (1u << (32 - kBufferIndexBits)) - 1;
std::atomic<unsigned> gDevicesOpened{0};

// Nearer than this a source plays at its full volume; farther away it falls off gently, so the
// car in front of the camera is louder than the one pulling away without the other going silent.
constexpr float kReferenceDistance = 12.0f;
constexpr float kRolloff = 0.5f;
// A perfect shift doubles the engine volume; OpenAL's default ceiling of 1 would swallow that.
constexpr float kMaxGain = 4.0f;

float NonNegative(float value)
{
    return std::isfinite(value) ? std::max(0.0f, value) : 0.0f;
}

// Screen-space widgets have no place in the world; their sounds play at the listener.
bool OnScreen(const AudioSource& source)
{
    for (const GameObject* o = &source.gameObject(); o; o = o->Parent())
        if (o->GetComponent<RectTransform>())
            return true;
    return false;
}

float ClipSeconds(const AudioSource& source)
{
    return source.clip ? source.clip->Length() : 0.0f;
}
}   // namespace

struct OpenALAudioDevice::State
{
    struct Entry
    {
        AudioSource* source = nullptr;
        ALuint voice = 0;
        bool voiced = false;
        bool pendingStart = false;   // given a voice while the audio pause was on: plays on resume
        uint64_t order = 0;          // when it was last played; among equals the earlier keeps its voice
    };

    const AudioDevice* owner = nullptr;   // for the group volumes
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    unsigned serial = 0;
    int voiceLimit = 0;
    std::vector<ALuint> buffers;
    std::vector<ALuint> voices;   // every voice made, at most voiceLimit
    std::vector<ALuint> freeVoices;
    std::unordered_map<const AudioSource*, Entry> entries;   // every source that plays, voiced or not
    uint64_t plays = 0;
    bool appliedPause = false;

    // OpenAL calls go to the current context; tests may have more than one device open.
    void MakeCurrent() const
    {
        if (alcGetCurrentContext() != context)
            alcMakeContextCurrent(context);
    }

    // 0 when the clip has nothing to play.
    ALuint BufferFor(AudioClip* clip)
    {
        if (!clip || clip->Pending() || clip->samples.empty() || clip->sampleRate <= 0)
            return 0;   // nothing to hear, or not yet
        const unsigned handle = clip->gpuHandle;
        if ((handle >> kBufferIndexBits) == serial)
        {
            const unsigned index = handle & kBufferIndexMask;
            if (index >= 1 && index <= buffers.size())
                return buffers[index - 1];
        }
        if (buffers.size() >= kBufferIndexMask)
            return 0;
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, clip->samples.data(),
                     ALsizei(clip->samples.size() * sizeof(short)), clip->sampleRate);
        if (alGetError() != AL_NO_ERROR)
        {
            LogWarning("sound: the clip \"" + clip->name +
                       "\" could not be loaded into OpenAL; it stays silent");
            alDeleteBuffers(1, &buffer);
            return 0;
        }
        buffers.push_back(buffer);
        clip->gpuHandle = (serial << kBufferIndexBits) | unsigned(buffers.size());
        return buffer;
    }

    bool TakeFreeVoice(ALuint& voice)
    {
        if (!freeVoices.empty())
        {
            voice = freeVoices.back();
            freeVoices.pop_back();
            return true;
        }
        if (int(voices.size()) >= voiceLimit)
            return false;
        alGetError();
        alGenSources(1, &voice);
        if (alGetError() != AL_NO_ERROR)
        {
            voiceLimit = int(voices.size());   // the device mixes no more than it has given
            return false;
        }
        alSourcef(voice, AL_REFERENCE_DISTANCE, kReferenceDistance);
        alSourcef(voice, AL_ROLLOFF_FACTOR, kRolloff);
        alSourcef(voice, AL_MAX_GAIN, kMaxGain);
        voices.push_back(voice);
        return true;
    }

    void Release(Entry& e)
    {
        if (!e.voiced)
            return;
        alSourceStop(e.voice);
        alSourcei(e.voice, AL_BUFFER, 0);
        freeVoices.push_back(e.voice);
        e.voiced = false;
        e.pendingStart = false;
        e.voice = 0;
        e.source->backendHandle = 0;
    }

    // The voice goes to someone more important; the source runs on in time without it.
    void Silence(Entry& e)
    {
        if (e.voiced && !e.pendingStart)
        {
            ALfloat offset = 0.0f;
            alGetSourcef(e.voice, AL_SEC_OFFSET, &offset);
            e.source->playbackTime = offset;
        }
        Release(e);
    }

    void Push(const Entry& e) const
    {
        const AudioSource& s = *e.source;
        alSourcef(e.voice, AL_GAIN, owner->HeardVolume(s));
        alSourcef(e.voice, AL_PITCH, NonNegative(s.pitch));
        alSourcei(e.voice, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
        if (OnScreen(s))
        {
            alSourcei(e.voice, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(e.voice, AL_POSITION, 0.0f, 0.0f, 0.0f);
        }
        else
        {
            const glm::vec3 p = ToAL(s.gameObject().transform.Position());
            alSourcei(e.voice, AL_SOURCE_RELATIVE, AL_FALSE);
            alSource3f(e.voice, AL_POSITION, p.x, p.y, p.z);
        }
    }

    // Starts the voiced source `offset` seconds into its clip, or holds it until the pause ends
    // (unless it is heard through the pause).
    void Start(Entry& e, float offset, bool paused)
    {
        paused = paused && !e.source->ignorePause;
        alSourceStop(e.voice);
        alSourcei(e.voice, AL_BUFFER, ALint(BufferFor(e.source->clip)));
        Push(e);
        if (offset > 0.0f)
            alSourcef(e.voice, AL_SEC_OFFSET, offset);
        e.source->backendHandle = e.voice;
        e.pendingStart = paused;
        if (!paused)
            alSourcePlay(e.voice);
    }

    // Gives the source a voice: a free one, or the one of the least important voiced source when
    // that is less important than this one.
    bool Voice(Entry& e)
    {
        if (TakeFreeVoice(e.voice))
        {
            e.voiced = true;
            return true;
        }
        Entry* weakest = nullptr;
        for (auto& [key, other] : entries)
            if (other.voiced &&
                (!weakest || other.source->priority > weakest->source->priority ||
                 (other.source->priority == weakest->source->priority && other.order > weakest->order)))
                weakest = &other;
        if (!weakest || weakest->source->priority <= e.source->priority)
            return false;
        Silence(*weakest);
        e.voiced = TakeFreeVoice(e.voice);
        return e.voiced;
    }

    void ApplyPause(bool paused)
    {
        std::vector<ALuint> names;
        for (auto& [key, e] : entries)
        {
            if (!e.voiced || e.source->ignorePause)
                continue;
            ALint state = AL_STOPPED;
            alGetSourcei(e.voice, AL_SOURCE_STATE, &state);
            if (paused ? state == AL_PLAYING : (state == AL_PAUSED || e.pendingStart))
                names.push_back(e.voice);
            if (!paused)
                e.pendingStart = false;
        }
        // One source at a time: the browser build's OpenAL (Emscripten 3.1.6) hands the source's
        // name where its object belongs in the list forms (alSourcePausev and the like) and throws.
        for (const ALuint name : names)
        {
            if (paused)
                alSourcePause(name);
            else
                alSourcePlay(name);
        }
        appliedPause = paused;
    }

    // The most important sources that want to be heard get the voices, the rest give theirs up.
    void Allocate(bool paused)
    {
        std::vector<Entry*> wanted;
        for (auto& [key, e] : entries)
            if (BufferFor(e.source->clip))
                wanted.push_back(&e);
        std::sort(wanted.begin(), wanted.end(),
                  [](const Entry* a, const Entry* b)
                  {
                      if (a->source->priority != b->source->priority)
                          return a->source->priority < b->source->priority;
                      if (a->voiced != b->voiced)
                          return a->voiced;
                      return a->order < b->order;
                  });
        for (size_t i = size_t(voiceLimit); i < wanted.size(); ++i)
            Silence(*wanted[i]);
        for (size_t i = 0; i < wanted.size() && i < size_t(voiceLimit); ++i)
        {
            Entry& e = *wanted[i];
            if (e.voiced || !TakeFreeVoice(e.voice))
                continue;
            e.voiced = true;
            const float length = ClipSeconds(*e.source);
            float offset = e.source->playbackTime;
            if (e.source->loop && length > 0.0f)
                offset = std::fmod(offset, length);
            Start(e, std::clamp(offset, 0.0f, length), paused);
        }
    }

    void PlaceListener(const World& world) const
    {
        const Camera* camera = nullptr;
        if (const GameObject* tagged = world.FindWithTag("MainCamera"))
            camera = tagged->GetComponent<Camera>();
        if (!camera)
            for (const Camera* c : world.FindObjectsOfType<Camera>())
                if (c->IsActiveAndEnabled())
                {
                    camera = c;
                    break;
                }
        if (!camera)
            return;
        const Transform& t = camera->gameObject().transform;
        const glm::vec3 p = ToAL(t.Position());
        const glm::vec3 at = ToAL(t.Forward());
        const glm::vec3 up = ToAL(t.Up());
        const ALfloat orientation[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
        alListener3f(AL_POSITION, p.x, p.y, p.z);
        alListenerfv(AL_ORIENTATION, orientation);
    }
};

std::unique_ptr<OpenALAudioDevice> OpenALAudioDevice::Open(const OpenALOptions& options, std::string& error)
{
    auto state = std::make_unique<State>();
    const std::string shownName =
        options.deviceName.empty() ? "the default sound device" : "\"" + options.deviceName + "\"";
    state->device = alcOpenDevice(options.deviceName.empty() ? nullptr : options.deviceName.c_str());
    if (!state->device)
    {
        error = shownName + " cannot be opened";
        return nullptr;
    }
    state->context = alcCreateContext(state->device, nullptr);
    if (!state->context || !alcMakeContextCurrent(state->context))
    {
        error = shownName + " opened but refused a mixing context";
        if (state->context)
            alcDestroyContext(state->context);
        alcCloseDevice(state->device);
        return nullptr;
    }
    ALCint monoSources = 0;
    alcGetIntegerv(state->device, ALC_MONO_SOURCES, 1, &monoSources);
    state->voiceLimit = std::max(1, options.maxVoices);
    if (monoSources > 0)
        state->voiceLimit = std::min(state->voiceLimit, int(monoSources));
    state->serial = gDevicesOpened.fetch_add(1) % kSerialCount + 1;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return std::unique_ptr<OpenALAudioDevice>(new OpenALAudioDevice(std::move(state)));
}

OpenALAudioDevice::OpenALAudioDevice(std::unique_ptr<State> s) : state(std::move(s))
{
    state->owner = this;
}

OpenALAudioDevice::~OpenALAudioDevice()
{
    state->MakeCurrent();
    for (auto& [key, e] : state->entries)
        e.source->backendHandle = 0;
    if (!state->voices.empty())
    {
        for (const ALuint voice : state->voices)
            alSourceStop(voice);   // one at a time, as above
        alDeleteSources(ALsizei(state->voices.size()), state->voices.data());
    }
    if (!state->buffers.empty())
        alDeleteBuffers(ALsizei(state->buffers.size()), state->buffers.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(state->context);
    alcCloseDevice(state->device);
}

void OpenALAudioDevice::Play(AudioSource& source)
{
    state->MakeCurrent();
    MakeClipOfOneOff(source);
    State::Entry& e = state->entries[&source];
    e.source = &source;
    e.order = ++state->plays;
    if (!state->BufferFor(source.clip))
    {
        // Nothing to hear: it runs out its (empty) clip in time, or, looping on a clip still to
        // be made, keeps its time until it is (Allocate gives it a voice then).
        state->Release(e);
        return;
    }
    if (e.voiced || state->Voice(e))
        state->Start(e, 0.0f, paused);
}

void OpenALAudioDevice::Stop(AudioSource& source)
{
    Forget(source);
}

void OpenALAudioDevice::Forget(AudioSource& source)
{
    const auto it = state->entries.find(&source);
    if (it == state->entries.end())
        return;
    state->MakeCurrent();
    state->Release(it->second);
    state->entries.erase(it);
}

bool OpenALAudioDevice::IsPlaying(const AudioSource& source) const
{
    const auto it = state->entries.find(&source);
    if (it == state->entries.end())
        return false;
    const State::Entry& e = it->second;
    if (!e.voiced)
        return source.playing;
    if (e.pendingStart)
        return true;
    state->MakeCurrent();
    ALint s = AL_STOPPED;
    alGetSourcei(e.voice, AL_SOURCE_STATE, &s);
    return s == AL_PLAYING || s == AL_PAUSED;
}

bool OpenALAudioDevice::IsAudible(const AudioSource& source) const
{
    const auto it = state->entries.find(&source);
    return it != state->entries.end() && it->second.voiced;
}

int OpenALAudioDevice::VoiceLimit() const
{
    return state->voiceLimit;
}

void OpenALAudioDevice::Update(World& world, float frameTime)
{
    state->MakeCurrent();
    if (paused != state->appliedPause)
        state->ApplyPause(paused);

    // Sources no longer in the world are let go without being looked at: they may be gone.
    const std::vector<AudioSource*> live = world.FindObjectsOfType<AudioSource>();
    const std::unordered_set<const AudioSource*> liveSet(live.begin(), live.end());
    for (auto it = state->entries.begin(); it != state->entries.end();)
    {
        State::Entry& e = it->second;
        bool ended = false;
        if (!liveSet.count(it->first))
        {
            if (e.voiced)
            {
                alSourceStop(e.voice);
                alSourcei(e.voice, AL_BUFFER, 0);
                state->freeVoices.push_back(e.voice);
            }
            it = state->entries.erase(it);
            continue;
        }
        AudioSource& s = *e.source;
        if (e.voiced && !e.pendingStart)
        {
            ALint playState = AL_STOPPED;
            alGetSourcei(e.voice, AL_SOURCE_STATE, &playState);
            if (playState == AL_STOPPED || playState == AL_INITIAL)
                ended = true;   // a clip that does not loop has run out
            else
            {
                ALfloat offset = 0.0f;
                alGetSourcef(e.voice, AL_SEC_OFFSET, &offset);
                s.playbackTime = offset;
                state->Push(e);
            }
        }
        else if (e.voiced)
            state->Push(e);
        else if (!s.playing)
            ended = true;
        else if (!paused || s.ignorePause)
        {
            // Out of voices, it keeps its time as the null device would, to take a voice back there.
            s.playbackTime += frameTime * NonNegative(s.pitch);
            ended = !s.loop && s.playbackTime >= ClipSeconds(s);
        }
        if (ended)
        {
            s.playing = false;
            state->Release(e);
            it = state->entries.erase(it);
        }
        else
            ++it;
    }

    state->Allocate(paused);
    state->PlaceListener(world);
}

std::unique_ptr<AudioDevice> CreateOpenALAudioDevice(const OpenALOptions& options)
{
    std::string error;
    std::unique_ptr<OpenALAudioDevice> device = OpenALAudioDevice::Open(options, error);
    return AdoptOpenALAudioDevice(std::move(device), error);
}

std::unique_ptr<AudioDevice> AdoptOpenALAudioDevice(std::unique_ptr<OpenALAudioDevice> device,
                                                    const std::string& error)
{
    if (device)
    {
        Log("sound through OpenAL Soft, " + std::to_string(device->VoiceLimit()) + " voices");
        return device;
    }
    Log("no sound: " + error + "; the game runs silently");
    return CreateNullAudioDevice();
}
