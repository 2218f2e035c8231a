/*
 * Plays a script's steps against the engine as game time passes. RunDue takes the steps that have
 * fallen due, and Run sends each to the method for its kind, which acts on the engine or the
 * events file directly or goes through a hook in _input. A step that fails throws, usually with a
 * prefix naming its action; RunDue catches that and Fail stores it in _error, which ends the
 * script. Progress lives in _next, _error and _quit, and Finished reads all three. RunEnded
 * belongs after the last RunDue, where it turns steps still waiting into an error.
 */
#include "app/ScriptRunner.h"

#include <algorithm>
#include <utility>

#include "app/EventsFile.h"
#include "app/Snapshot.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

namespace hush::app {

namespace {

// Game time sums float frame times, so 50 frames of 0.02 s come to 0.99999997 s. A step is due once the time is
// within that rounding of its At: a part in 10^7, far below the shortest frame even at 600 s.
constexpr double DueTolerance = 1e-7;

// Being noreturn lets the checks below use a pointer right after testing it, and lets ActiveTarget
// end without a return.
[[noreturn]] void Throw(const std::string& message) { throw ScriptError(message); }

std::string Number(double value) { return ScriptNumber(value); }

std::string Point(glm::vec2 point) { return "(" + Number(point.x) + ", " + Number(point.y) + ")"; }

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The active object of that name (or "Parent/Child" path); an inactive one only to say so.
engine::SceneObject& ActiveTarget(const engine::Engine& engine, const std::string& name) {
    const engine::Scene* scene = engine.ActiveScene();
    if (!scene) Throw("no scene is loaded");
    engine::SceneObject* object = nullptr;
    if (name.find('/') != std::string::npos) {
        object = scene->FindByPath(name);
    } else {
        object = scene->Find(name);
        // The wider search comes second so that an active object wins over an inactive one with
        // the same name.
        if (!object) object = scene->Find(name, true);
    }
    if (!object) Throw("there is no object " + Quoted(name) + " in scene " + Quoted(scene->Name()));
    if (object->ActiveInHierarchy()) return *object;
    // Climbs to the nearest object that is itself switched off. With Menu/Panel/Play and only
    // Panel off, the climb from Play stops at Panel and the message names it. If Play itself is
    // off the climb stops at once, and no ancestor is mentioned.
    const engine::SceneObject* off = object;
    while (off->ActiveSelf() && off->Parent()) off = off->Parent();
    Throw(Quoted(object->Path()) + " is inactive" +
          (off == object || off->ActiveSelf() ? std::string()
                                              : " (its ancestor " + Quoted(off->Path()) + " is inactive)"));
}

// An object counts as part of its own subtree, so a hit on the button's own object passes as well
// as one on a label below it.
bool IsInSubtree(const engine::SceneObject& object, const engine::SceneObject& root) {
    for (const engine::SceneObject* at = &object; at; at = at->Parent()) {
        if (at == &root) return true;
    }
    return false;
}

}  // namespace

// The engine and the events file are only referred to, so both must outlive the runner; the script
// and the hooks are moved in and owned.
ScriptRunner::ScriptRunner(engine::Engine& engine, Script script, ScriptInput input, EventsFile* events)
    : _engine(engine), _script(std::move(script)), _input(std::move(input)), _events(events) {}

void ScriptRunner::RunDue() {
    const double now = _engine.GetTime().TimeSinceStart();
    // The tolerance scales with At: a step at 1 is due from about 0.9999999, and a step at 0 is
    // due at time 0 exactly. Steps that share an At all run in this one call. Finished comes first
    // because it keeps _next inside Steps, and it is asked again after each step, so an error or a
    // quit holds back even steps that are already due.
    while (!Finished() && now + _script.Steps[_next].At * DueTolerance >= _script.Steps[_next].At) {
        // _next moves on before the step runs, so a failed step is never tried again; index keeps
        // its number for the message.
        const std::size_t index = _next++;
        // Whatever a step sets off (a click's handlers run later, a slider's listeners now) must not throw
        // out of the loop: it ends the script instead.
        try {
            Run(_script.Steps[index]);
        } catch (const std::exception& error) {
            Fail(index, error.what());
        }
    }
}

void ScriptRunner::RunEnded() {
    // A script that already failed or quit keeps that outcome. Past this line _next is a valid
    // index, which Fail relies on.
    if (Finished()) return;
    const std::size_t left = _script.Steps.size() - _next;
    // The first step that did not run takes the blame. With 5 steps and _next at 3, the error
    // names step 3 and says 2 steps are left.
    Fail(_next, "never ran: the run ended at game time " + Number(_engine.GetTime().TimeSinceStart()) + " s with " +
                    std::to_string(left) + (left == 1 ? " step" : " steps") + " of the script left");
}

// Step numbers count from 0. Setting _error is what stops the script, since Finished tests it.
void ScriptRunner::Fail(std::size_t index, const std::string& message) {
    const ScriptStep& step = _script.Steps[index];
    _error = _script.Source + ": step " + std::to_string(index) + " (at " + Number(step.At) + "): " + message;
    _engine.Log().LogError(*_error);
}

// Each branch is compiled only for its own kind of step. A kind with no branch here would do
// nothing and report no error, so a new one needs its line.
void ScriptRunner::Run(const ScriptStep& step) {
    std::visit(
        [this](const auto& action) {
            using Kind = std::decay_t<decltype(action)>;
            if constexpr (std::is_same_v<Kind, ClickStep>) Click(action);
            if constexpr (std::is_same_v<Kind, SliderStep>) SetSlider(action);
            if constexpr (std::is_same_v<Kind, StickStep>) Move(_input.Stick, "stick", action.Value);
            if constexpr (std::is_same_v<Kind, AxesStep>) Move(_input.Axes, "axes", action.Value);
            if constexpr (std::is_same_v<Kind, TouchStep>) Touch(action);
            if constexpr (std::is_same_v<Kind, KeyStep>) PressKey(action);
            if constexpr (std::is_same_v<Kind, SnapshotStep>) TakeSnapshot(action);
            // Only a flag: the loop in RunDue sees it through Finished and leaves the later steps
            // unrun.
            if constexpr (std::is_same_v<Kind, QuitStep>) _quit = true;
            if constexpr (std::is_same_v<Kind, ScreenshotStep>) Screenshot(action);
            if constexpr (std::is_same_v<Kind, MicrophoneStep>) InjectFault(action);
        },
        step.Action);
}

// Presses as a player would, at the centre of the button's rectangle, after making sure the press would reach it.
void ScriptRunner::Click(const ClickStep& step) {
    const std::string action = "click " + Quoted(step.Object) + ": ";
    try {
        engine::SceneObject& object = ActiveTarget(_engine, step.Object);
        const auto* button = object.GetComponent<engine::Button>();
        if (!button) Throw(Quoted(object.Path()) + " has no Button");
        if (!button->Enabled()) Throw("the Button on " + Quoted(object.Path()) + " is disabled");
        if (!button->Interactable) Throw("the Button on " + Quoted(object.Path()) + " is not interactable");
        const auto* rect = object.GetComponent<engine::RectTransform>();
        if (!rect) Throw(Quoted(object.Path()) + " has no RectTransform, so it has no place on the screen");
        const glm::vec2 centre = rect->ScreenRect().Center();
        const engine::Component* hit = _engine.Events().Raycast(centre);
        if (!hit) Throw("nothing at its centre " + Point(centre) + " takes a press (no raycast target there)");
        // The topmost hit may well be a child, such as the button's label, so anything at or below
        // the button's object is accepted here.
        if (!IsInSubtree(hit->Object(), object))
            Throw("it is covered by " + Quoted(hit->Object().Path()) + " at its centre " + Point(centre));
        // Being inside the button is not enough: a second button nested in it could take the press
        // instead. The press is sent only if its receiver is this very Button.
        if (const engine::Component* receiver = engine::EventSystem::ClickReceiver(hit); receiver != button)
            Throw("a press at its centre " + Point(centre) + " goes to the " +
                  std::string(receiver ? receiver->TypeName() : "nothing") + " on " +
                  Quoted(receiver ? receiver->Object().Path() : hit->Object().Path()));
        // Both halves use pointer 0 and the same point, so together they make a click and not a
        // drag.
        _engine.Events().PointerDown(0, centre);
        _engine.Events().PointerUp(0, centre);
    } catch (const ScriptError& error) {
        Throw(action + error.what());
    }
}

// As a drag would: constrained by the slider (whole numbers) and telling its listeners, now.
void ScriptRunner::SetSlider(const SliderStep& step) {
    const std::string action = "slider " + Quoted(step.Object) + ": ";
    try {
        engine::SceneObject& object = ActiveTarget(_engine, step.Object);
        auto* slider = object.GetComponent<engine::Slider>();
        if (!slider) Throw(Quoted(object.Path()) + " has no Slider");
        if (!slider->Enabled()) Throw("the Slider on " + Quoted(object.Path()) + " is disabled");
        if (!slider->Interactable) Throw("the Slider on " + Quoted(object.Path()) + " is not interactable");
        // A drag cannot leave the range, so a value outside it is a mistake in the script, not a clamp.
        const float low = std::min(slider->MinValue, slider->MaxValue);
        const float high = std::max(slider->MinValue, slider->MaxValue);
        // The slider's two limits may be in either order: 10 and 0 give low 0 and high 10. A value
        // equal to a limit is accepted.
        if (step.Value < low || step.Value > high)
            Throw("value " + Number(step.Value) + " is outside the slider's range " + Number(low) + " to " +
                  Number(high));
        // Listeners run inside this call. A ScriptError from one gets the slider prefix; another
        // exception goes up to RunDue without it.
        slider->SetValue(step.Value);
    } catch (const ScriptError& error) {
        Throw(action + error.what());
    }
}

// Reads the scene as it stands between two frames. A slider step just before it already shows, but
// a click at the same At does not, because its handlers have yet to run.
void ScriptRunner::TakeSnapshot(const SnapshotStep& step) {
    const std::string action = "snapshot " + Quoted(step.Label) + ": ";
    if (!_events) Throw(action + "a snapshot needs an events file (--events FILE)");
    const engine::Scene* scene = _engine.ActiveScene();
    if (!scene) Throw(action + "no scene is loaded");
    _events->Snapshot(step.Label, scene->Name(), SnapshotObjects(*scene), SnapshotRender(_engine.GetRenderSettings()));
}

// The hooks may throw to fail the step; their message says why.
void ScriptRunner::Move(const std::function<void(glm::vec2)>& hook, std::string_view name, glm::vec2 value) {
    const std::string action = std::string(name) + ": ";
    // Calling an empty std::function would throw std::bad_function_call, whose text does not say
    // which input is missing. The other hook methods test theirs for the same reason.
    if (!hook) Throw(action + "this run has no " + std::string(name) + " input");
    try {
        hook(value);
    } catch (const std::exception& error) {
        Throw(action + error.what());
    }
}

void ScriptRunner::Touch(const TouchStep& step) {
    if (!_input.Touch) Throw("touch: this run has no touch input");
    // Hooks are caught as std::exception, not just ScriptError, because they may throw types such
    // as std::runtime_error.
    try {
        _input.Touch(step);
    } catch (const std::exception& error) {
        Throw(std::string("touch: ") + error.what());
    }
}

void ScriptRunner::Screenshot(const ScreenshotStep& step) {
    const std::string action = "screenshot " + Quoted(step.File.string()) + ": ";
    if (!_input.Screenshot) Throw(action + "this run draws no picture (it has no window)");
    try {
        _input.Screenshot(step.File);
    } catch (const std::exception& error) {
        Throw(action + error.what());
    }
}

void ScriptRunner::PressKey(const KeyStep& step) {
    const std::string action = "key " + Quoted(step.Key) + ": ";
    if (!_input.Key) Throw(action + "this run has no key input");
    bool known = false;
    try {
        known = _input.Key(step.Key);
    } catch (const std::exception& error) {
        Throw(action + error.what());
    }
    // Stays outside the try block: thrown inside, it would be caught there and get the key prefix
    // twice.
    if (!known) Throw(action + "unknown key");
}

// Happens to the device at once, between two frames; the microphone notices a plugging at the start of the next.
void ScriptRunner::InjectFault(const MicrophoneStep& step) {
    const std::string action = "microphone " + Quoted(step.Device) + ": ";
    if (!_input.Microphone) Throw(action + "this run has no microphone to act on");
    try {
        _input.Microphone(step.Fault, step.Device);
    } catch (const std::exception& error) {
        Throw(action + error.what());
    }
}

}  // namespace hush::app
