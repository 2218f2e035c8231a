#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Container.h"
#include "engine/Engine.h"
#include "engine/IInstaller.h"
#include "engine/Task.h"
#include "platform/ads/IAdsSdk.h"
#include "platform/analytics/IAnalyticsSdk.h"
#include "platform/android/DesktopAndroid.h"
#include "platform/joystick/DesktopStick.h"
#include "platform/joystick/OnScreenJoystick.h"

namespace hush::testing {

// An analytics SDK whose dependency check the test completes by hand.
class FakeAnalyticsSdk final : public platform::IAnalyticsSdk {
public:
    engine::Task<platform::DependencyStatus> CheckAndFixDependenciesAsync() override {
        ++Checks;
        // Fails in the call itself, before there is a task, unlike Fault(), which fails the task
        // already handed out. The attempt is counted in both cases.
        if (FailStart) throw std::runtime_error("the dependency check cannot start");
        return _check.GetTask();
    }
    platform::AnalyticsApp& DefaultInstance() override {
        ++DefaultInstanceCalls;
        return _app;
    }
    void LogEvent(std::string_view name) override {
        // Copies the name, as a view may not outlive the call. It is stored before the callback
        // runs, so OnSent already finds it in Sent.
        Sent.emplace_back(name);
        if (OnSent) OnSent(name);
    }

    // Ends the check with a status. The tasks come from one shared source, so this settles the
    // check for whoever asked.
    void Complete(platform::DependencyStatus status) { _check.SetResult(status); }
    void Fault(std::exception_ptr error) { _check.SetException(std::move(error)); }

    bool FailStart = false;
    int Checks = 0;
    int DefaultInstanceCalls = 0;
    std::vector<std::string> Sent;
    std::function<void(std::string_view)> OnSent;

private:
    class App final : public platform::AnalyticsApp {
    public:
        [[nodiscard]] std::string_view Name() const override { return "fake"; }
    };
    engine::TaskSource<platform::DependencyStatus> _check;
    App _app;
};

class FakeBannerView final : public platform::IBannerView {
public:
    void SetPosition(platform::BannerPosition position) override { Position = position; }
    // Counts the request and raises nothing: the test itself has to raise the loaded or failed
    // event.
    void Load() override { ++Loads; }
    void Show() override { Shown = true; }
    void Hide() override { Shown = false; }
    [[nodiscard]] bool IsShown() const override { return Shown; }

    // The test raises the SDK's events.
    using IBannerView::_onClicked;
    using IBannerView::_onFailed;
    using IBannerView::_onImpression;
    using IBannerView::_onLoaded;

    // Empty until SetPosition() is called, which tells a banner that was not placed from one
    // placed anywhere.
    std::optional<platform::BannerPosition> Position;
    int Loads = 0;
    bool Shown = false;
};

// A mediation manager whose readiness the test sets and whose events the test raises.
class FakeMediationManager final : public platform::IMediationManager {
public:
    [[nodiscard]] bool IsReady(platform::AdFormat format) const override {
        // Any format other than Interstitial reads the rewarded flag.
        return format == platform::AdFormat::Interstitial ? InterstitialReady : RewardedReady;
    }
    // Records the format without looking at the readiness flags and raises no event, so an ad
    // stays open until the test closes it.
    void Show(platform::AdFormat format) override { Shown.push_back(format); }
    // The same banner comes back whatever size is asked for, and it lives as long as the manager.
    platform::IBannerView& GetBannerView(platform::BannerSize /*size*/) override { return Banner; }

    // The test raises the SDK's events.
    using IMediationManager::_interstitialClosed;
    using IMediationManager::_interstitialFailedToLoad;
    using IMediationManager::_interstitialFailedToShow;
    using IMediationManager::_interstitialOpening;
    using IMediationManager::_rewardedClosed;
    using IMediationManager::_rewardedCompleted;
    using IMediationManager::_rewardedFailedToLoad;
    using IMediationManager::_rewardedFailedToShow;
    using IMediationManager::_rewardedLoaded;

    bool InterstitialReady = false;
    bool RewardedReady = false;
    std::vector<platform::AdFormat> Shown;
    FakeBannerView Banner;
};

class FakeAdsSdk final : public platform::IAdsSdk {
public:
    std::unique_ptr<platform::IMediationManager> BuildManager(const platform::AdsProjectSettings& /*settings*/,
                                                              std::function<void()> onInitialized) override {
        // Kept, not called: the SDK counts as not initialized until the test calls OnInitialized.
        OnInitialized = std::move(onInitialized);
        auto manager = std::make_unique<FakeMediationManager>();
        // The caller owns the manager. This plain pointer lets the test reach it, is valid while
        // the caller keeps it, and points to the newest one if another is built.
        Manager = manager.get();
        return manager;
    }
    void RestartInterstitialInterval() override { ++IntervalRestarts; }
    [[nodiscard]] platform::NetworkReachability Reachability() const override { return Network; }

    FakeMediationManager* Manager = nullptr;
    std::function<void()> OnInitialized;
    int IntervalRestarts = 0;
    // Starts as connected, so a test about being offline has to change it.
    platform::NetworkReachability Network = platform::NetworkReachability::ViaLocalAreaNetwork;
};

// Binds the fakes app-wide, where the desktop build binds its SDK stand-ins.
class FakePlatformInstaller final : public engine::IInstaller {
public:
    // Keeps references, so both fakes must outlive the installer and the container that is given
    // them.
    FakePlatformInstaller(FakeAnalyticsSdk& analytics, FakeAdsSdk& ads) : _analytics(analytics), _ads(ads) {}
    void InstallBindings(engine::Container& container) override {
        container.Bind<platform::IAnalyticsSdk>().FromInstance(_analytics);
        container.Bind<platform::IAdsSdk>().FromInstance(_ads);
        platform::BindDesktopStick(container);
        // The desktop's Android stand-ins, with the microphone permission as the test sets it.
        _android = std::make_unique<platform::DesktopAndroid>(container.Resolve<engine::Engine>(), Android,
                                                              std::filesystem::path());
        _android->InstallBindings(container);
    }

    // Read when the bindings are installed, so a test sets it before that.
    platform::AndroidOptions Android{};
    // Usable after InstallBindings() has run; before that there is no object to return.
    [[nodiscard]] platform::DesktopAndroid& AndroidStandIns() const { return *_android; }

private:
    std::unique_ptr<platform::DesktopAndroid> _android;
    FakeAnalyticsSdk& _analytics;
    FakeAdsSdk& _ads;
};

}  // namespace hush::testing
