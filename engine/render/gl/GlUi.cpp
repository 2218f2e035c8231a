#include "engine/render/gl/GlUi.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Image.h"
#include "engine/ui/LineChart.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace hush::engine::gl {

namespace {

// The sizes the font is baked at, all of them at the start: a text is drawn from the smallest at least its size,
// scaled down to exactly its size (from the largest, scaled up, past it). One atlas for the whole run, so no size
// seen later rebuilds it (a rebuild costs a frame and, on a software rasteriser, megabytes that stay).
constexpr int BakedSizes[] = {12, 16, 20, 24, 28, 32, 40, 48, 64};
// What an overlay label of font size 0 uses.
constexpr int DefaultFontSize = 16;

// Basic Latin, Latin-1 and the dashes, quotes and ellipsis of general punctuation: what the game's texts use.
constexpr ImWchar GlyphRanges[] = {0x0020, 0x00FF, 0x2013, 0x2026, 0};

ImU32 ToImColor(const Color& color) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(std::clamp(color.r, 0.f, 1.f), std::clamp(color.g, 0.f, 1.f),
                                                 std::clamp(color.b, 0.f, 1.f), std::clamp(color.a, 0.f, 1.f)));
}

int BakedSize(int size) {
    for (const int baked : BakedSizes) {
        if (baked >= size) return baked;
    }
    return BakedSizes[std::size(BakedSizes) - 1];
}

}  // namespace

struct GlUi::State {
    // The chart's points on the screen, kept between frames so that a chart drawn every frame allocates nothing.
    std::vector<ImVec2> ChartPoints;

    // Lines across at their values, marks up at their x, then the points joined, all inside the chart's rectangle
    // (bottom-left origin; ImGui's is top-left, `height` the screen's).
    void DrawChart(ImDrawList& list, const LineChart& chart, const Rect& rect, int height) {
        const auto screen = [height](glm::vec2 point) { return ImVec2(point.x, static_cast<float>(height) - point.y); };
        for (const ChartLine& line : chart.Lines) {
            const float y = chart.Place({chart.XMin, line.Value}, rect).y;
            list.AddLine(screen({rect.X, y}), screen({rect.X + rect.Width, y}), ToImColor(line.Color), 1.5f);
        }
        for (const ChartMark& mark : chart.Marks) {
            const float x = chart.Place({mark.X, chart.YMin}, rect).x;
            list.AddLine(screen({x, rect.Y}), screen({x, rect.Y + rect.Height}), ToImColor(mark.Color), 2.f);
        }
        ChartPoints.clear();
        for (const glm::vec2& point : chart.Points) ChartPoints.push_back(screen(chart.Place(point, rect)));
        if (ChartPoints.size() >= 2) {
            list.AddPolyline(ChartPoints.data(), static_cast<int>(ChartPoints.size()), ToImColor(chart.LineColor),
                             ImDrawFlags_None, chart.LineWidth);
        }
    }

    std::filesystem::path FontFile;
    TextureLookup Texture;
    ImGuiContext* Context = nullptr;
    bool Started = false;
    bool FontFound = false;
    std::map<int, ImFont*> Fonts;

    ~State() {
        if (!Context) return;
        ImGui::SetCurrentContext(Context);
        if (Started) ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext(Context);
    }

    // Every baked size in one atlas, uploaded; the atlas's own copies of its pixels are then let go.
    void BuildFonts() {
        ImGuiIO& io = ImGui::GetIO();
        std::error_code error;
        FontFound = std::filesystem::is_regular_file(FontFile, error);
        for (const int size : BakedSizes) {
            ImFontConfig config;
            config.OversampleH = 2;
            config.OversampleV = 1;
            config.PixelSnapH = true;
            config.SizePixels = static_cast<float>(size);
            ImFont* font = FontFound ? io.Fonts->AddFontFromFileTTF(FontFile.c_str(), static_cast<float>(size), &config,
                                                                    GlyphRanges)
                                     : io.Fonts->AddFontDefault(&config);
            Fonts.emplace(size, font);
        }
        io.Fonts->Build();
        ImGui_ImplOpenGL3_CreateFontsTexture();
        io.Fonts->ClearTexData();
    }

    [[nodiscard]] ImFont* FontFor(int size) const {
        const auto found = Fonts.find(BakedSize(size));
        return found != Fonts.end() ? found->second : Fonts.begin()->second;
    }

    // Lines of `text` broken at `wrapWidth` (and at new lines), placed in the rectangle by `alignment`; over a
    // backing of their own extent when `backing` is not clear.
    void DrawText(ImDrawList& list, std::string_view text, int fontSize, TextAlignment alignment, ImVec2 min,
                  ImVec2 max, ImU32 color, ImU32 backing = 0) const {
        if (text.empty()) return;
        ImFont* font = FontFor(fontSize);
        const float size = static_cast<float>(std::max(fontSize, 1));
        const float wrapWidth = std::max(max.x - min.x, size);
        struct Line {
            const char* Begin;
            const char* End;
            float Width;
        };
        std::vector<Line> lines;
        const char* at = text.data();
        const char* end = text.data() + text.size();
        // Words stay whole: a line breaks at the last space that keeps it inside the width, and a word wider than
        // the rectangle overflows it on a line of its own.
        const auto width = [&](const char* from, const char* to) {
            return font->CalcTextSizeA(size, FLT_MAX, 0.f, from, to).x;
        };
        while (at <= end) {
            const char* lineEnd = std::find(at, end, '\n');
            const char* cursor = at;
            while (cursor < lineEnd && *cursor == ' ') ++cursor;
            const char* lineStart = cursor;
            const char* lastFit = nullptr;
            while (cursor < lineEnd) {
                const char* wordEnd = std::find(cursor, lineEnd, ' ');
                if (lastFit && width(lineStart, wordEnd) > wrapWidth) {
                    lines.push_back({lineStart, lastFit, width(lineStart, lastFit)});
                    lineStart = cursor;
                }
                lastFit = wordEnd;
                cursor = wordEnd;
                while (cursor < lineEnd && *cursor == ' ') ++cursor;
            }
            lines.push_back({lineStart, lastFit ? lastFit : lineStart, lastFit ? width(lineStart, lastFit) : 0.f});
            if (lineEnd == end) break;
            at = lineEnd + 1;
        }
        const float lineHeight = size * 1.15f;
        const float height = lineHeight * static_cast<float>(lines.size());
        const int column = static_cast<int>(alignment) % 3;
        const int row = static_cast<int>(alignment) / 3;
        float y = row == 0 ? min.y : row == 1 ? (min.y + max.y - height) * 0.5f : max.y - height;
        const auto lineX = [&](const Line& line) {
            return column == 0 ? min.x : column == 1 ? (min.x + max.x - line.Width) * 0.5f : max.x - line.Width;
        };
        if ((backing & IM_COL32_A_MASK) != 0) {
            float left = FLT_MAX;
            float right = -FLT_MAX;
            for (const Line& line : lines) {
                left = std::min(left, lineX(line));
                right = std::max(right, lineX(line) + line.Width);
            }
            const float margin = std::max(2.f, size * 0.2f);
            list.AddRectFilled(ImVec2(std::round(left - margin), std::round(y)),
                               ImVec2(std::round(right + margin), std::round(y + height)), backing, margin);
        }
        for (const Line& line : lines) {
            const float x = lineX(line);
            list.AddText(font, size, ImVec2(std::round(x), std::round(y + (lineHeight - size) * 0.5f)), color,
                         line.Begin, line.End);
            y += lineHeight;
        }
    }
};

GlUi::GlUi(std::filesystem::path fontFile, TextureLookup texture) : _state(std::make_unique<State>()) {
    _state->FontFile = std::move(fontFile);
    _state->Texture = std::move(texture);
}

GlUi::~GlUi() = default;

bool GlUi::Start(std::string& error) {
    State& state = *_state;
    IMGUI_CHECKVERSION();
    state.Context = ImGui::CreateContext();
    ImGui::SetCurrentContext(state.Context);
    ImGuiIO& io = ImGui::GetIO();
    // ImGui only draws here: no settings file, no log, no input of its own.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        error = "ImGui's OpenGL backend cannot start";
        return false;
    }
    state.Started = true;
    if (!ImGui_ImplOpenGL3_CreateDeviceObjects()) {
        error = "ImGui's shaders do not compile or link";
        return false;
    }
    state.BuildFonts();
    return true;
}

bool GlUi::HasFont() const { return _state->FontFound; }

void GlUi::Prepare(const Scene& scene, const Gui& gui, int width, int height, float deltaSeconds) {
    State& state = *_state;
    ImGui::SetCurrentContext(state.Context);
    const std::vector<Component*> graphics = EventSystem::GraphicsInDrawOrder(scene);

    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DeltaTime = deltaSeconds > 0.f ? deltaSeconds : 1.f / 60.f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    const auto flip = [height](const Rect& rect) {
        return std::pair(ImVec2(rect.X, static_cast<float>(height) - rect.Y - rect.Height),
                         ImVec2(rect.X + rect.Width, static_cast<float>(height) - rect.Y));
    };
    for (const Component* graphic : graphics) {
        const RectTransform* rectTransform = graphic->Object().GetComponent<RectTransform>();
        if (!rectTransform) continue;
        const auto [min, max] = flip(rectTransform->ScreenRect());
        if (const auto* image = dynamic_cast<const Image*>(graphic)) {
            const ImU32 color = ToImColor(image->Color);
            if ((color & IM_COL32_A_MASK) == 0) continue;
            const unsigned int texture = image->Picture.Empty() ? 0u : state.Texture(image->Picture.Name);
            if (texture != 0) {
                list.AddImageRounded(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture)), min, max,
                                     ImVec2(0.f, 0.f), ImVec2(1.f, 1.f), color, image->Rounding);
            } else {
                list.AddRectFilled(min, max, color, image->Rounding);
            }
        } else if (const auto* text = dynamic_cast<const Text*>(graphic)) {
            state.DrawText(list, text->GetText(), text->FontSize, text->Alignment, min, max, ToImColor(text->Color));
        } else if (const auto* chart = dynamic_cast<const LineChart*>(graphic)) {
            state.DrawChart(list, *chart, rectTransform->ScreenRect(), height);
        }
    }
    for (const GuiLabel& label : gui.Labels()) {
        const int size = label.Style.FontSize > 0 ? label.Style.FontSize : DefaultFontSize;
        const ImVec2 min(label.Rect.X, label.Rect.Y);
        const ImVec2 max(label.Rect.X + label.Rect.Width, label.Rect.Y + label.Rect.Height);
        state.DrawText(list, label.Text, size, label.Style.Alignment, min, max, ToImColor(label.Style.TextColor),
                       ToImColor(label.Style.Backing));
    }
    ImGui::Render();
}

void GlUi::Submit(const std::function<void()>& underneath) {
    ImGui::SetCurrentContext(_state->Context);
    if (underneath) underneath();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace hush::engine::gl
