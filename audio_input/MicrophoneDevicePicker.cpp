/*
 * Lays the recording devices out over a fixed set of row buttons, one page at a time, and passes
 * the player's choice to MicrophoneLoudnessInfo. Refresh is the one place that draws: it runs on
 * initialization, on enabling, when the devices change, and after a pick or a page turn. It also
 * records in _shown what each row displays, and Pick reads the device from there.
 */
#include "audio_input/MicrophoneDevicePicker.h"

#include <algorithm>

#include "engine/ComponentRegistry.h"
#include "engine/SceneObject.h"

namespace hush {

namespace {

// Accepts null, so a row or button missing from the scene is skipped.
void SetShown(engine::Component* component, bool shown) {
    if (component) component->Object().SetActive(shown);
}

}  // namespace

void MicrophoneDevicePicker::Register(engine::ComponentType& type) {
    type.Field("_rows", &MicrophoneDevicePicker::_rows);
    type.Field("_labels", &MicrophoneDevicePicker::_labels);
    type.Field("_moreButton", &MicrophoneDevicePicker::_moreButton);
    type.Field("_emptyLabel", &MicrophoneDevicePicker::_emptyLabel);
    type.Observable<MicrophoneDevicePicker>("Shown",
                                            [](const MicrophoneDevicePicker& picker) { return picker._shown; });
    type.Observable<MicrophoneDevicePicker>("Page", [](const MicrophoneDevicePicker& picker) { return picker._page; });
    // Rows and labels are paired by index, so lists of different lengths are reported as a field
    // error.
    type.Validate<MicrophoneDevicePicker>([](const MicrophoneDevicePicker& picker) {
        if (picker._labels.size() != picker._rows.size()) {
            engine::ThrowFieldError("_labels: " + std::to_string(picker._labels.size()) + " labels for " +
                                    std::to_string(picker._rows.size()) + " rows; give one label per row");
        }
    });
}

void MicrophoneDevicePicker::Initialize(MicrophoneLoudnessInfo& microphoneLoudnessInfo) {
    _info = &microphoneLoudnessInfo;
    _devicesChanged = _info->OnDevicesChanged.Subscribe(this, &MicrophoneDevicePicker::Refresh);
    Refresh();
}

void MicrophoneDevicePicker::OnEnable() {
    _rowClicks.clear();
    for (std::size_t row = 0; row < _rows.size(); ++row) {
        if (engine::Button* button = _rows[row].Get()) {
            // `row` is captured by value, so each button keeps its own index after the loop has
            // moved on.
            _rowClicks.push_back(button->OnClick.Subscribe([this, row] { Pick(row); }));
        }
    }
    if (engine::Button* more = _moreButton.Get())
        _moreClicked = more->OnClick.Subscribe(this, &MicrophoneDevicePicker::NextPage);
    Refresh();
}

void MicrophoneDevicePicker::OnDisable() {
    _rowClicks.clear();
    _moreClicked.Reset();
}

void MicrophoneDevicePicker::Refresh() {
    // Enabling may come before Initialize, when there is no device list yet. Having no rows would
    // also make the page division below divide by zero.
    if (!_info || _rows.empty()) return;
    const std::vector<std::string>& devices = _info->Devices();
    const std::size_t perPage = _rows.size();
    // Rounds up: 7 devices on 3 rows make (7 + 2) / 3 = 3 pages. An empty list still counts as one
    // page, which keeps `pages - 1` from wrapping round.
    const std::size_t pages = std::max<std::size_t>(1, (devices.size() + perPage - 1) / perPage);
    // Devices may have gone since the last draw: on page 2 with only 3 devices left for 3 rows,
    // the view falls back to page 0.
    _page = std::min(_page, pages - 1);
    _shown.clear();
    for (std::size_t row = 0; row < perPage; ++row) {
        const std::size_t index = _page * perPage + row;
        const bool used = index < devices.size();
        SetShown(_rows[row].Get(), used);
        if (!used) continue;
        // Used rows always come before unused ones, so a position in _shown equals its row number.
        _shown.push_back(devices[index]);
        if (engine::Text* label = row < _labels.size() ? _labels[row].Get() : nullptr) {
            label->SetText(devices[index] + (devices[index] == _info->DeviceInUse() ? InUseSuffix : ""));
        }
    }
    SetShown(_moreButton.Get(), pages > 1);
    if (engine::Text* empty = _emptyLabel.Get()) {
        empty->SetText(NoDeviceText);
        SetShown(empty, devices.empty());
    }
}

void MicrophoneDevicePicker::Pick(std::size_t row) {
    if (!_info || row >= _shown.size()) return;
    // A copy, since Refresh clears _shown: a reference would dangle if choosing the device led to
    // a refresh before the call returned.
    const std::string device = _shown[row];
    _info->ChooseDevice(device);
    Refresh();
}

void MicrophoneDevicePicker::NextPage() {
    if (!_info || _rows.empty()) return;
    const std::size_t pages = (_info->Devices().size() + _rows.size() - 1) / _rows.size();
    // The last page leads back to the first: with 3 pages, 2 goes to (2 + 1) % 3 = 0. Here an
    // empty list gives 0 pages, so the modulo needs the test.
    _page = pages > 0 ? (_page + 1) % pages : 0;
    Refresh();
}

}  // namespace hush
