/*
 * Feeds a running game random player input and checks after each frame that its rules still hold.
 * Act rolls for each kind of action in a fixed order, and Check then reads the pause, the current
 * ad, the object count and the clocks. Between the two, the lose event sets a flag that Check
 * consumes. Watch binds the pause and the lose event to a scene, and runs again when another one
 * loads. Player choices all draw from _random, so adding, removing or reordering a draw changes
 * what a given seed plays. The first failure is kept in _error, after which both Act and Check
 * return at once.
 */
#include "app/Monkey.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <glm/geometric.hpp>

#include "app/Snapshot.h"
#include "core/IGameHandler.h"
#include "core/IPauseProvider.h"
#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "platform/ads/DesktopAdsSdk.h"
#include "platform/joystick/OnScreenJoystick.h"

namespace hush::app {

namespace {

// How often, per second of real time, the player does each thing.
constexpr double StickPerSecond = 0.5;
constexpr double AxesPerSecond = 0.1;
constexpr double ButtonPerSecond = 1.0;
constexpr double PressPerSecond = 0.4;
constexpr double TouchPerSecond = 0.3;
constexpr double KeyPerSecond = 0.3;
// On average one restart in two minutes of real time.
constexpr double RestartPerSecond = 1.0 / 120.0;
// A touch in progress moves in most frames and lifts after a few.
constexpr double LiftPerFrame = 0.15;
// Counted in game time, unlike the rates above.
constexpr double SnapshotEverySeconds = 10.0;
constexpr int MouseFinger = 0;
constexpr int TouchFingers = 4;

// The second field of statm is the resident size in pages: 25600 pages of 4096 bytes come to 100
// MiB. If the file cannot be read, the result stays 0.
double ResidentMebibytes() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0.0;
    double resident = 0.0;
    statm >> pages >> resident;
    return resident * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::string Seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace

Monkey::Monkey(engine::Engine& engine, std::uint32_t seed) : _engine(engine), _seed(seed), _random(seed) {
    // Subscribing covers later loads; a scene that is already active has to be watched by hand.
    _sceneLoaded = engine.Scenes().SceneLoaded.Subscribe([this](engine::Scene& scene) { Watch(scene); });
    if (engine::Scene* scene = engine.ActiveScene()) Watch(*scene);
    // The stall check measures from here, so time that passed before the monkey existed does not
    // count against the game.
    _lastTime = engine.GetTime().TimeSinceStart();
    _lastTimeMovedAt = engine.GetTime().UnscaledTimeSinceStart();
}

Monkey::~Monkey() = default;

std::vector<engine::SynthSegment> Monkey::MicrophoneBursts(std::uint32_t seed, double seconds) {
    // Its own generator, so the bursts do not shift with whatever else the seed drives.
    std::mt19937 random(seed ^ 0x9e3779b9u);
    // The parameter is a rate, so silences last 8 seconds on average.
    std::exponential_distribution<double> gap(1.0 / 8.0);
    std::uniform_real_distribution<double> length(0.05, 1.5);
    std::uniform_real_distribution<float> loudness(0.02f, 0.9f);
    std::vector<engine::SynthSegment> segments{{0.f, 0.0}};
    // A segment is a loudness and the time it starts at. A gap of 3 s and a length of 0.5 s give a
    // burst at 3.0 and silence again at 3.5, from where the next gap is counted. A burst that
    // starts just before the limit may end after it.
    for (double at = gap(random); at < seconds; at += gap(random)) {
        segments.push_back({loudness(random), at});
        at += length(random);
        segments.push_back({0.f, at});
    }
    return segments;
}

void Monkey::Fail(const std::string& message) {
    // Keeps the first failure and drops later ones, which are often mere consequences of it.
    if (_error) return;
    _error = "Monkey (seed " + std::to_string(_seed) + "): at game time " +
             Seconds(_engine.GetTime().TimeSinceStart()) + " s: " + message;
    _engine.Log().LogError(*_error);
}

void Monkey::Watch(engine::Scene& scene) {
    ++_loads;
    _watched = &scene;
    // Everything tied to the previous scene is dropped before anything is resolved, so a failure
    // below leaves no old pointer or subscription behind.
    _loseHeard = {};
    _pause = nullptr;
    _pauseOwner.reset();
    _loseThisFrame = false;
    try {
        engine::Container& container = scene.GetContainer();
        _pause = container.TryResolve<IPauseProvider>("the monkey");
        // Casting a null _pause gives null, so a scene without a pause provider gets no handle,
        // and Check skips its pause tests.
        if (auto* owner = dynamic_cast<engine::Component*>(_pause)) _pauseOwner = owner->GetHandle();
        if (auto* hub = container.TryResolve<IGameHandler>("the monkey")) {
            _loseHeard = hub->OnLoseGame().Subscribe([this] { _loseThisFrame = true; });
        }
    } catch (const std::exception& error) {
        Fail("the scene '" + scene.Name() + "' cannot be watched: " + error.what());
    }
    // Starts from the new scene's own state; otherwise a pause left from the old scene could look
    // like an unpause during an ad.
    _wasPaused = _pause && _pause->IsPause();
}

double Monkey::Chance(double perSecond) const {
    // The chance of at least one event in a frame of this length, which keeps the rate independent
    // of the frame rate. At 1 per second and a frame of 1/60 s it is about 0.0165; a zero delta
    // gives 0, so Roll is false.
    return 1.0 - std::exp(-perSecond * static_cast<double>(_engine.GetTime().UnscaledDeltaTime()));
}

bool Monkey::Roll(double perSecond) {
    return std::uniform_real_distribution<double>(0.0, 1.0)(_random) < Chance(perSecond);
}

float Monkey::Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(_random); }

void Monkey::Act() {
    if (_error || !_engine.ActiveScene()) return;
    try {
        if (Roll(StickPerSecond)) {
            if (auto* stick = _engine.AppContainer().TryResolve<platform::OnScreenJoystick>("the monkey")) {
                const bool letGo = Uniform(0.f, 1.f) < 0.2f;
                stick->SetScriptDirection(letGo ? 0.f : Uniform(-1.f, 1.f), letGo ? 0.f : Uniform(-1.f, 1.f));
            }
        }
        if (Roll(AxesPerSecond)) _engine.GetInput().SetScriptAxes(Uniform(-1.f, 1.f), Uniform(-1.f, 1.f));
        if (Roll(ButtonPerSecond)) PressButton();
        if (Roll(PressPerSecond)) PressSomething();
        // A finger that is already down gets its turn every frame without a roll, until it lifts.
        if (_finger >= 0 || Roll(TouchPerSecond)) TouchSomewhere();
        if (Roll(KeyPerSecond)) TapKey();
        if (Roll(RestartPerSecond)) Restart();
    } catch (const std::exception& error) {
        Fail(std::string("a player's action failed: ") + error.what());
    }
}

// A press where a player would aim: the centre of a shown, interactable button that a press there reaches.
void Monkey::PressButton() {
    engine::Scene& scene = *_engine.ActiveScene();
    std::vector<glm::vec2> targets;
    for (engine::Button* button : scene.FindComponents<engine::Button>(false)) {
        const auto* rect = button->Object().GetComponent<engine::RectTransform>();
        if (!button->Enabled() || !button->Interactable || !rect) continue;
        const glm::vec2 centre = rect->ScreenRect().Center();
        if (engine::EventSystem::ClickReceiver(_engine.Events().Raycast(centre)) == button) targets.push_back(centre);
    }
    // With no targets, size() - 1 would wrap round to a huge index.
    if (targets.empty()) return;
    const glm::vec2 at = targets[std::uniform_int_distribution<std::size_t>(0, targets.size() - 1)(_random)];
    _engine.Events().PointerDown(MouseFinger, at);
    _engine.Events().PointerUp(MouseFinger, at);
}

// A careless press, or a drag, anywhere on something drawn: whatever lies on top there takes it.
void Monkey::PressSomething() {
    const std::vector<engine::Component*> drawn = engine::EventSystem::GraphicsInDrawOrder(*_engine.ActiveScene());
    if (drawn.empty()) return;
    const engine::Component& graphic = *drawn[std::uniform_int_distribution<std::size_t>(0, drawn.size() - 1)(_random)];
    const auto* rect = graphic.Object().GetComponent<engine::RectTransform>();
    if (!rect) return;
    const engine::Rect area = rect->ScreenRect();
    const auto pointIn = [&] {
        return glm::vec2(area.X + Uniform(0.f, 1.f) * area.Width, area.Y + Uniform(0.f, 1.f) * area.Height);
    };
    const glm::vec2 from = pointIn();
    _engine.Events().PointerDown(MouseFinger, from);
    const bool drag = Uniform(0.f, 1.f) < 0.5f;
    const glm::vec2 to = drag ? pointIn() : from;
    if (drag) _engine.Events().PointerMove(MouseFinger, to);
    _engine.Events().PointerUp(MouseFinger, to);
}

// One finger at a time: down somewhere, moving for a few frames, then up (or, now and then, canceled).
void Monkey::TouchSomewhere() {
    const engine::Screen& screen = _engine.GetScreen();
    const glm::vec2 size(static_cast<float>(screen.Width()), static_cast<float>(screen.Height()));
    engine::Input& input = _engine.GetInput();
    if (_finger < 0) {
        // Numbered from 1, which keeps these touches apart from MouseFinger, the 0 that the
        // presses use.
        _finger = std::uniform_int_distribution<int>(1, TouchFingers)(_random);
        _fingerAt = {Uniform(0.f, size.x), Uniform(0.f, size.y)};
        input.QueueTouch(_finger, engine::TouchPhase::Began, _fingerAt);
        return;
    }
    // Rolled from the frame after the touch began; at 0.15 a frame, the lift comes after 6 to 7
    // frames on average.
    if (Uniform(0.f, 1.f) < LiftPerFrame) {
        input.QueueTouch(_finger, Uniform(0.f, 1.f) < 0.1f ? engine::TouchPhase::Canceled : engine::TouchPhase::Ended,
                         _fingerAt);
        _finger = -1;
        return;
    }
    const glm::vec2 step(Uniform(-40.f, 40.f), Uniform(-40.f, 40.f));
    // Keeps the finger on the screen: at x = 10, a step of -30 ends at 0, not -20.
    _fingerAt = glm::clamp(_fingerAt + step, glm::vec2(0.f), size);
    input.QueueTouch(_finger, engine::TouchPhase::Moved, _fingerAt);
}

void Monkey::TapKey() {
    const auto key =
        static_cast<engine::Key>(std::uniform_int_distribution<std::size_t>(0, engine::KeyCount - 1)(_random));
    // Down and up are queued together, so no key stays held into later frames.
    _engine.GetInput().QueueKeyDown(key);
    _engine.GetInput().QueueKeyUp(key);
}

// As the lose and win screens restart: through the hub where the scene has one, else a plain reload.
void Monkey::Restart() {
    engine::Scene& scene = *_engine.ActiveScene();
    if (auto* hub = scene.GetContainer().TryResolve<IGameHandler>("the monkey")) {
        if (Uniform(0.f, 1.f) < 0.2f) {
            hub->RestartGameWithSetting(false);
        } else {
            hub->RestartGame(false);
        }
        return;
    }
    _engine.Scenes().ReloadActiveScene();
}

void Monkey::LogProgress() {
    char rss[32];
    std::snprintf(rss, sizeof rss, "%.1f", ResidentMebibytes());
    const engine::Scene* scene = _engine.ActiveScene();
    _engine.Log().Log("Monkey (seed " + std::to_string(_seed) + "): minute " + std::to_string(_minutesLogged) +
                      " of game time, " + std::to_string(_loads) + " scene loads, " +
                      std::to_string(scene ? scene->ObjectCount() : 0) + " objects, " + rss + " MiB resident");
}

void Monkey::Check() {
    if (_error) return;
    const engine::Scene* scene = _engine.ActiveScene();
    if (!scene) {
        Fail("no scene is loaded");
        return;
    }
    // Catches an active scene that is not the one last watched, before its pause is read below.
    // This also counts as a load.
    if (scene != _watched) Watch(*_engine.ActiveScene());
    // A pause that lives on a component is read only while the component does.
    const bool canReadPause = _pause && (!_pauseOwner || _pauseOwner->Get() != nullptr);
    const bool paused = canReadPause && _pause->IsPause();
    // Judged here and not in the event's callback, because the pause may follow the lose at any
    // point up to the end of the frame. The flag is cleared first, so one lose is tested once.
    if (_loseThisFrame) {
        _loseThisFrame = false;
        if (canReadPause && !paused) Fail("a lose was not followed by the pause");
    }
    if (auto* sdk = dynamic_cast<platform::DesktopAdsSdk*>(_engine.AppContainer().TryResolve<platform::IAdsSdk>())) {
        // Only the change from paused to unpaused counts. An ad over a game that was not paused at
        // the previous check does not fail here.
        if (const auto ad = sdk->CurrentAd(); ad && _wasPaused && canReadPause && !paused)
            Fail(std::string("the game was unpaused while an ad (") + platform::AdFormatName(ad->Format) +
                 ") was on screen");
    }
    // Must come after the ad test, which needs the value from the previous check.
    _wasPaused = paused;
    if (const std::size_t objects = scene->ObjectCount(); objects > MaxObjects)
        Fail("the scene '" + scene->Name() + "' holds " + std::to_string(objects) + " objects, more than " +
             std::to_string(MaxObjects));

    const double now = _engine.GetTime().TimeSinceStart();
    const double real = _engine.GetTime().UnscaledTimeSinceStart();
    // Any change of game time restarts the measure, which runs on unscaled time. If the game clock
    // last moved at 100.0 s and the unscaled clock now reads 130.5 s, the 30.5 s exceed
    // StallSeconds and the run fails.
    if (now != _lastTime) {
        _lastTime = now;
        _lastTimeMovedAt = real;
    } else if (real - _lastTimeMovedAt > StallSeconds) {
        Fail("game time has stood still for " + Seconds(real - _lastTimeMovedAt) + " s of real time");
    }
    if (now >= _nextSnapshot) {
        // What a snapshot reads (every observable of every component) must be readable at any moment of play.
        _nextSnapshot = now + SnapshotEverySeconds;
        (void)SnapshotObjects(*scene);
    }
    // A loop, so that a jump over several minutes logs each one: going from 59 s to 125 s logs
    // minutes 1 and 2.
    while (now >= 60.0 * (_minutesLogged + 1)) {
        ++_minutesLogged;
        LogProgress();
    }
}

}  // namespace hush::app
