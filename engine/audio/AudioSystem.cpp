/*
 * Turns the list of playing sources into OpenAL voices, renders them in blocks of 441 stereo
 * frames and hands each block to a file or a device, and its mono mix to MixRendered. Update
 * drives it once per frame: SyncVoices copies the sources' state to the voices, one of the two
 * render methods decides how many blocks are due, and the playback clocks move last. File output
 * is paced by game time, device output by how much is still queued. Voices and buffers belong to
 * the mix's context, so it is made current before they are touched and outlives them.
 */
#include "engine/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/DebugLog.h"
#include "engine/SceneObject.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundFile.h"
#include "engine/microphone/SamplePacer.h"

namespace hush::engine {

namespace {

// Our world is left-handed (+Z forward), OpenAL's right-handed (-Z forward).
void ToOpenAl(const glm::vec3& v, ALfloat* out) {
    // Flipping z alone changes the handedness: forward (0, 0, 1) becomes (0, 0, -1), while x and y
    // stay.
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

// The loudest a voice may be: +20 dB of mixer gain on a full-volume source.
constexpr ALfloat LoudestGain = 10.f;
// How often a device that would not open, or went away, is tried again, in seconds of real time.
constexpr double ReopenSeconds = 2.0;

}  // namespace

// OpenAL Soft through its loopback device: nothing runs behind our back; a block is mixed when we ask for it.
struct AudioSystem::Mix {
    LPALCLOOPBACKOPENDEVICESOFT OpenLoopback = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT IsFormatSupported = nullptr;
    LPALCRENDERSAMPLESSOFT RenderSamples = nullptr;
    // This and SetThreadContext may stay null after a successful Start, so their users test them;
    // the three loopback functions above are required.
    LPALCRESETDEVICESOFT ResetDevice = nullptr;
    PFNALCSETTHREADCONTEXTPROC SetThreadContext = nullptr;
    ALCdevice* Device = nullptr;
    ALCcontext* Context = nullptr;
    struct Buffer {
        // Weak, so that the cache does not keep a clip alive, and so that a later lookup can tell
        // whether the address still belongs to the same clip.
        std::weak_ptr<AudioClip> Clip;
        ALuint Id = 0;
    };
    std::unordered_map<const AudioClip*, Buffer> Buffers;

    // The voices are gone by now (AudioSystem::OutputToNothing deletes them).
    ~Mix() {
        // A Start that failed halfway leaves either of these null. The order matters: buffers go
        // while their context is current, the context is released before it is destroyed, and the
        // device closes last.
        if (Context) {
            MakeCurrent();
            for (auto& [clip, buffer] : Buffers) alDeleteBuffers(1, &buffer.Id);
            if (SetThreadContext) SetThreadContext(nullptr);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(Context);
        }
        if (Device) alcCloseDevice(Device);
    }

    // Two engines in one process each have a context: ours is made current on this thread before any call.
    void MakeCurrent() const {
        if (SetThreadContext) {
            SetThreadContext(Context);
        } else {
            alcMakeContextCurrent(Context);
        }
    }

    // Name and value pairs, ended by 0. Creation and the HRTF reset share this list, so a reset
    // keeps the render format that RenderBlock's buffer is sized for.
    std::vector<ALCint> Attributes(bool hrtf) const {
        return {ALC_FORMAT_CHANNELS_SOFT,
                ALC_STEREO_SOFT,
                ALC_FORMAT_TYPE_SOFT,
                ALC_FLOAT_SOFT,
                ALC_FREQUENCY,
                Frequency,
                ALC_HRTF_SOFT,
                hrtf ? ALC_TRUE : ALC_FALSE,
                ALC_OUTPUT_LIMITER_SOFT,
                ALC_TRUE,
                0};
    }

    // Empty on success, else what failed.
    std::string Start(bool hrtf) {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return "OpenAL has no loopback device";
        OpenLoopback =
            reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        IsFormatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        RenderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context")) {
            SetThreadContext =
                reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
        }
        if (!OpenLoopback || !IsFormatSupported || !RenderSamples) return "OpenAL's loopback functions are missing";
        Device = OpenLoopback(nullptr);
        if (!Device) return "OpenAL's loopback device cannot open";
        if (!IsFormatSupported(Device, Frequency, ALC_STEREO_SOFT, ALC_FLOAT_SOFT))
            return "OpenAL cannot render stereo float at 44.1 kHz";
        if (alcIsExtensionPresent(Device, "ALC_SOFT_HRTF")) {
            ResetDevice = reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(Device, "alcResetDeviceSOFT"));
        }
        const std::vector<ALCint> attributes = Attributes(hrtf);
        Context = alcCreateContext(Device, attributes.data());
        if (!Context) return "OpenAL cannot make a context on its loopback device";
        MakeCurrent();
        // Full volume within the reference (minimum) distance, then reference / distance, held past the maximum.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        return {};
    }

    bool SetHrtf(bool on) {
        if (!ResetDevice) return false;
        const std::vector<ALCint> attributes = Attributes(on);
        return ResetDevice(Device, attributes.data()) == ALC_TRUE;
    }

    [[nodiscard]] bool HrtfOn() const {
        ALCint state = ALC_FALSE;
        alcGetIntegerv(Device, ALC_HRTF_SOFT, 1, &state);
        return state == ALC_TRUE;
    }

    // The clip's samples as a buffer of this mix, made on first use; 0 for a clip without samples.
    ALuint BufferOf(const std::shared_ptr<AudioClip>& clip) {
        if (!clip || clip->Samples().empty()) return 0;
        if (const auto found = Buffers.find(clip.get()); found != Buffers.end()) {
            // A new clip can be allocated at the address of one that is gone. The expired pointer
            // then locks to null, which differs from the new clip, and the stale buffer is
            // replaced instead of played.
            if (found->second.Clip.lock() == clip) return found->second.Id;
            alDeleteBuffers(1, &found->second.Id);
            Buffers.erase(found);
        }
        // Buffers of clips that are gone are let go here, where a new one is made: no voice holds them (a voice
        // lets its buffer go when it stops).
        std::erase_if(Buffers, [](auto& entry) {
            if (!entry.second.Clip.expired()) return false;
            alDeleteBuffers(1, &entry.second.Id);
            return true;
        });
        ALuint id = 0;
        alGenBuffers(1, &id);
        const ALenum format = clip->Channels() == 2 ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32;
        const auto& samples = clip->Samples();
        // The size is in bytes: one second of stereo at 44100 Hz is 88200 floats, or 352800 bytes.
        // OpenAL copies the samples, so the buffer does not depend on the clip's memory.
        alBufferData(id, format, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(float)),
                     clip->Frequency());
        Buffers[clip.get()] = {clip, id};
        return id;
    }
};

struct AudioSystem::FileOutput {
    explicit FileOutput(const std::filesystem::path& path) : Writer(path, 2, Frequency) {}
    SoundFileWriter Writer;
    SamplePacer Pacer{Frequency};
    // Frames of game time due but not yet rendered; after RenderForFile has caught up, less than a
    // block is carried to the next frame.
    std::int64_t Owed = 0;
};

AudioSystem::AudioSystem(DebugLog& log, const AudioMixer& mixer)
    : _log(log),
      _mixer(mixer),
      _stereo(static_cast<std::size_t>(BlockFrames) * 2),
      _mono(static_cast<std::size_t>(BlockFrames)) {}

AudioSystem::~AudioSystem() { OutputToNothing(); }

bool AudioSystem::IsRendering() const { return _mix && (_file || (_device && _device->IsOpen())); }

bool AudioSystem::StartMix() {
    if (_mix) return true;
    auto mix = std::make_unique<Mix>();
    const std::string fault = mix->Start(_hrtfRequested);
    // A mix that failed to start is dropped here, so a non-null _mix has a device and a context,
    // and a later call starts afresh.
    if (!fault.empty()) {
        _log.LogWarning("Sound output: " + fault + "; the game goes on silent");
        return false;
    }
    _mix = std::move(mix);
    return true;
}

void AudioSystem::OutputToNothing() {
    _file.reset();
    _device.reset();
    // Voices must be deleted while their context still exists, hence before the mix is reset.
    // Zeroing _voice makes SyncVoices give a source that is still playing a new voice under the
    // next output, started at its current _time.
    if (_mix) _mix->MakeCurrent();
    for (AudioSource* source : _voiced) {
        if (_mix) alDeleteSources(1, &source->_voice);
        source->_voice = 0;
    }
    _voiced.clear();
    _mix.reset();
    _latencyFrames = 0;
}

void AudioSystem::OutputToFile(const std::filesystem::path& path) {
    OutputToNothing();
    // The file is made before the mix, so if its constructor throws, the output is left at
    // nothing. If the mix cannot start, the local pointer lets the file go.
    auto file = std::make_unique<FileOutput>(path);
    if (!StartMix()) return;
    _file = std::move(file);
    _renderedFrames = 0;
}

void AudioSystem::OutputToDevice(std::unique_ptr<IAudioOutputDevice> device, int bufferFrames) {
    OutputToNothing();
    if (!device || !StartMix()) return;
    _device = std::move(device);
    // Kept in a member because each later attempt to reopen asks for the same size.
    _deviceBufferFrames = std::clamp(bufferFrames, 16, 8192);
    _deviceFailureLogged = false;
    _renderedFrames = 0;
    std::string reason;
    if (!_device->Open(Frequency, _deviceBufferFrames, reason)) {
        _log.LogWarning("Sound output: the output device cannot open (" + reason + "); the game goes on silent");
        _deviceFailureLogged = true;
        _reopenIn = ReopenSeconds;
    }
}

void AudioSystem::OnOutputDeviceRemoved() {
    // A removal can be noticed both by the window's event and by the IsLost check in
    // RenderForDevice; whichever comes second finds the device closed and does not log again.
    if (!_device || !_device->IsOpen()) return;
    _device->Close();
    _log.LogWarning("Sound output: the output device went away; the game goes on silent until one comes back");
    _reopenIn = ReopenSeconds;
}

void AudioSystem::SetHrtf(bool on) {
    // Remembered even without a mix, since StartMix passes it on when one is made.
    _hrtfRequested = on;
    if (_mix && !_mix->SetHrtf(on)) _log.LogWarning("Sound output: HRTF cannot be switched on this OpenAL");
}

bool AudioSystem::IsHrtfOn() const { return _mix && _mix->HrtfOn(); }

void AudioSystem::Remove(AudioSource& source) {
    _sources.Remove(source);
    if (_mix && source._voice != 0) {
        _mix->MakeCurrent();
        alSourceStop(source._voice);
        // Letting the buffer go matters as much as the silence: OpenAL refuses to delete a buffer
        // that a source still holds, and BufferOf deletes those of expired clips. The voice itself
        // stays for the next Play, whose restart attaches a buffer again.
        alSourcei(source._voice, AL_BUFFER, 0);
    }
}

void AudioSystem::Forget(AudioSource& source) {
    if (source._listed) _sources.Remove(source);
    if (_mix && source._voice != 0) {
        _mix->MakeCurrent();
        alSourceStop(source._voice);
        alDeleteSources(1, &source._voice);
    }
    // The source is about to be destroyed, so its pointer must leave this list too;
    // OutputToNothing writes through each entry.
    std::erase(_voiced, &source);
    source._voice = 0;
}

void AudioSystem::AddListener(AudioListener& listener) {
    // Adding a listener again moves it to the end rather than listing it twice. The last one is
    // the ears, so removing it hands them back to the one added before.
    std::erase(_listeners, &listener);
    _listeners.push_back(&listener);
}

void AudioSystem::RemoveListener(AudioListener& listener) { std::erase(_listeners, &listener); }

void AudioSystem::SyncVoices() {
    Mix& mix = *_mix;
    mix.MakeCurrent();
    // Without a listener nothing is written, and OpenAL keeps the last position and orientation it
    // was given.
    if (!_listeners.empty()) {
        const Transform& ears = _listeners.back()->Object().GetTransform();
        ALfloat position[3];
        ALfloat orientation[6];
        ToOpenAl(ears.Position(), position);
        ToOpenAl(ears.Forward(), orientation);
        // OpenAL takes the orientation as six floats: forward in the first three, up in the last
        // three.
        ToOpenAl(ears.Up(), orientation + 3);
        alListenerfv(AL_POSITION, position);
        alListenerfv(AL_ORIENTATION, orientation);
    }
    _sources.ForEach([&](AudioSource& source) {
        if (source._voice == 0) {
            alGenSources(1, &source._voice);
            _voiced.push_back(&source);
            // OpenAL's own limit is 1, which would cancel any mixer gain above full volume. With
            // 10, a volume of 0.5 in a group of gain 4 plays at 2.
            alSourcef(source._voice, AL_MAX_GAIN, LoudestGain);
            // Covers a source that was already playing when the output started: its new voice has
            // no buffer yet and must begin at _time.
            source._restart = true;
        }
        const ALuint voice = source._voice;
        if (source._restart) {
            source._restart = false;
            // OpenAL rejects a change of buffer on a playing voice, so it is stopped first.
            alSourceStop(voice);
            alSourcei(voice, AL_BUFFER, static_cast<ALint>(mix.BufferOf(source._clip)));
            alSourcef(voice, AL_SEC_OFFSET, static_cast<ALfloat>(source._time));
            alSourcePlay(voice);
        }
        // Looked up by name in each frame, so a changed group or gain is heard from the next
        // rendered block.
        const AudioMixerGroup* group = _mixer.FindGroup(source._output);
        const float groupGain = group ? group->Gain() : _mixer.Master().Gain();
        alSourcef(voice, AL_GAIN, source._volume * groupGain);
        alSourcef(voice, AL_PITCH, source._pitch);
        alSourcei(voice, AL_LOOPING, source._loop ? AL_TRUE : AL_FALSE);
        if (source._spatial) {
            ALfloat position[3];
            ToOpenAl(source.Object().GetTransform().Position(), position);
            alSourcei(voice, AL_SOURCE_RELATIVE, AL_FALSE);
            alSourcefv(voice, AL_POSITION, position);
            alSourcef(voice, AL_REFERENCE_DISTANCE, source._minDistance);
            alSourcef(voice, AL_MAX_DISTANCE, source._maxDistance);
            alSourcef(voice, AL_ROLLOFF_FACTOR, 1.f);
        } else {
            // Relative to the listener at distance zero and with no rolloff, so neither the ears'
            // movement nor their direction affects a 2D source. Both branches set the same
            // properties because a voice may switch between them.
            const ALfloat centre[3] = {0.f, 0.f, 0.f};
            alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcefv(voice, AL_POSITION, centre);
            alSourcef(voice, AL_ROLLOFF_FACTOR, 0.f);
        }
    });
}

void AudioSystem::RenderBlock(bool silent) {
    // The mixer is not called at all here, which is what holds the voices: they advance only as
    // samples are rendered.
    if (silent) {
        std::fill(_stereo.begin(), _stereo.end(), 0.f);
    } else {
        _mix->RenderSamples(_mix->Device, _stereo.data(), BlockFrames);
    }
    for (std::size_t frame = 0; frame < _mono.size(); ++frame) {
        // Both sides are clamped before they are averaged, so the mono block stays within -1..1
        // and matches what is heard: 1.4 and 0.5 become 1 and 0.5, then 0.75.
        _stereo[2 * frame] = std::clamp(_stereo[2 * frame], -1.f, 1.f);
        _stereo[2 * frame + 1] = std::clamp(_stereo[2 * frame + 1], -1.f, 1.f);
        _mono[frame] = 0.5f * (_stereo[2 * frame] + _stereo[2 * frame + 1]);
    }
    _renderedFrames += BlockFrames;
}

void AudioSystem::RenderForFile(float seconds) {
    FileOutput& file = *_file;
    // At 60 frames a second 735 frames fall due each time: the first call renders one block and
    // carries 294, the second renders two and carries 147, the third renders two and carries none.
    file.Owed += file.Pacer.Take(seconds);
    while (file.Owed >= BlockFrames) {
        RenderBlock(false);
        file.Owed -= BlockFrames;
        if (!file.Writer.Write(_stereo)) {
            _log.LogError("Sound output: the sound file could not be written; no more sound is written to it");
            _file.reset();
            // The reference above is dead once _file is reset, so nothing may follow. Later
            // updates render nothing and just move the clocks.
            return;
        }
        _latencyFrames = 0;
        MixRendered.Raise(_mono, 0);
    }
}

void AudioSystem::RenderForDevice(float seconds, float realSeconds) {
    IAudioOutputDevice& device = *_device;
    if (device.IsOpen() && device.IsLost()) OnOutputDeviceRemoved();
    if (!device.IsOpen()) {
        // Counted in real time, so a paused game still gets its device back. The wait is set again
        // before the attempt, so a failure costs another 2 s.
        _reopenIn -= realSeconds;
        if (_reopenIn > 0.0) return;
        _reopenIn = ReopenSeconds;
        std::string reason;
        if (!device.Open(Frequency, _deviceBufferFrames, reason)) return;
        if (_deviceFailureLogged) _log.Log("Sound output: the output device opened");
        _deviceFailureLogged = false;
    }
    // Ahead of the device by what it takes until the next frame, one device buffer and half a block of slack;
    // no more, so a sound started now is heard within 30 ms (with 256-frame buffers at 60 frames a second).
    const double frameFrames = std::min(static_cast<double>(realSeconds), 0.1) * Frequency;
    // With 1/60 s and 256-frame buffers this is 735 + 256 + 220 = 1211 frames, about 27 ms. The
    // cap of 0.1 s keeps one long frame from building up a long queue.
    const auto target = static_cast<std::size_t>(frameFrames) + static_cast<std::size_t>(device.BufferFrames()) +
                        static_cast<std::size_t>(BlockFrames / 2);
    // While game time stands still (a time scale of 0) the sound holds where it is: the device gets silence.
    const bool silent = !(seconds > 0.f);
    // Bounded, so that a device that takes nothing (or drops what does not fit) cannot hold the frame.
    for (std::size_t blocks = target / BlockFrames + 1; blocks > 0 && device.QueuedFrames() < target; --blocks) {
        RenderBlock(silent);
        device.Queue(_stereo);
        // Measured after queueing, so it includes the block just raised: 882 frames queued and a
        // 256-frame buffer give 1138.
        _latencyFrames = static_cast<int>(device.QueuedFrames()) + device.BufferFrames();
        MixRendered.Raise(_mono, _latencyFrames);
    }
}

void AudioSystem::Update(float seconds, float realSeconds) {
    // The second half admits a device that is closed at the moment; without it RenderForDevice
    // would never run to reopen it.
    if (IsRendering() || (_device && _mix)) {
        SyncVoices();
        if (_file) {
            RenderForFile(seconds);
        } else if (_device) {
            RenderForDevice(seconds, realSeconds);
        }
    }
    // Last, so that a voice started in this frame begins at the clock's value before the move. It
    // runs without any output too, so clips still end on time in silence.
    _sources.ForEach([seconds](AudioSource& source) { source.Advance(seconds); });
}

}  // namespace hush::engine
