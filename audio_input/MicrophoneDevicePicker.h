#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "audio_input/MicrophoneLoudnessInfo.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

// A list of the recording devices, one per row button, the one in use marked; pressing a row records from that
// device from then on (saved for the next start). More devices than rows are shown a page at a time, the "more"
// button turning the page. The list follows devices as they come and go.
class MicrophoneDevicePicker final : public engine::Component {
public:
    static constexpr const char* InUseSuffix = " (in use)";
    static constexpr const char* NoDeviceText = "No microphone found";
    static void Register(engine::ComponentType& type);

    // Each row a button with its label, in order.
    std::vector<engine::Handle<engine::Button>> _rows;
    std::vector<engine::Handle<engine::Text>> _labels;
    engine::Handle<engine::Button> _moreButton;
    // Shown when there is no device at all.
    engine::Handle<engine::Text> _emptyLabel;

    void Initialize(MicrophoneLoudnessInfo& microphoneLoudnessInfo);
    void Refresh();
    void Pick(std::size_t row);
    void NextPage();

    void OnEnable() override;
    void OnDisable() override;

private:
    MicrophoneLoudnessInfo* _info = nullptr;
    std::size_t _page = 0;
    // The device on each row as last shown: a press picks what the player saw.
    std::vector<std::string> _shown;
    std::vector<engine::Subscription> _rowClicks;
    engine::Subscription _moreClicked;
    engine::Subscription _devicesChanged;
};

}  // namespace hush
