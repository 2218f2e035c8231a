#pragma once

#include <functional>
#include <string>

namespace hush::platform {

class DesktopJavaVm;

// Defines on a desktop machine what the game reaches of Android:
//   com.hush.engine.EnginePlayer   static android.app.Activity currentActivity (one activity for the run)
//   android.content.Intent         new Intent(String action); Intent setData(android.net.Uri)
//   android.net.Uri                static Uri parse(String); String toString()
//   android.app.Activity           void startActivity(android.content.Intent)
// The activity can start one thing only, the system's page of this app: the action
// "android.settings.APPLICATION_DETAILS_SETTINGS" with the data "package:" + `packageIdentifier`, which calls
// `openApplicationDetails`. Any other intent throws android.content.ActivityNotFoundException, as a phone does
// when nothing handles it; a null intent or URI text throws java.lang.NullPointerException.
void DefineDesktopAndroidClasses(DesktopJavaVm& vm, std::string packageIdentifier,
                                 std::function<void()> openApplicationDetails);

}  // namespace hush::platform
