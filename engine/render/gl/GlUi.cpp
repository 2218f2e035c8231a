#include "engine/render/gl/GlUi.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/render/gl/GlProgram.h"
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
    bool FontFound = false;
    std::map<int, ImFont*> Fonts;
    // The lists' programs, their vertex and index buffers (filled anew each frame), and the font atlas.
    std::optional<Program> Textured;
    std::optional<Program> Flat;
    GLuint Vao = 0;
    GLuint Vertices = 0;
    GLuint Indices = 0;
    GLuint FontTexture = 0;

    ~State() {
        if (Vao) glDeleteVertexArrays(1, &Vao);
        if (Vertices) glDeleteBuffers(1, &Vertices);
        if (Indices) glDeleteBuffers(1, &Indices);
        if (FontTexture) glDeleteTextures(1, &FontTexture);
        if (Context) ImGui::DestroyContext(Context);
    }

    // The programs and the buffers the lists are drawn from, laid out as ImGui's vertices are.
    void MakeDeviceObjects() {
        Textured.emplace(UiShader(true));
        Flat.emplace(UiShader(false));
        Textured->Use();
        glUniform1i((*Textured)["uPicture"], 0);
        glGenVertexArrays(1, &Vao);
        glGenBuffers(1, &Vertices);
        glGenBuffers(1, &Indices);
        glBindVertexArray(Vao);
        glBindBuffer(GL_ARRAY_BUFFER, Vertices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Indices);
        const auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
        glBindVertexArray(0);
    }

    // Whether the indices [from, to) of a command show its picture (bound) whole, on whole pixels and a whole number
    // of times its size: then it is drawn by repeating each of its pixels (a 640 x 360 scream picture over a 1280 x
    // 720 window, as the 3D picture beside it is), which on a software rasteriser reads a quarter of what blending
    // four of them does; smoothly otherwise.
    static bool WholeTimesItsSize(const ImDrawList& list, const ImDrawCmd& command, unsigned from, unsigned to) {
        ImVec2 low(FLT_MAX, FLT_MAX), high(-FLT_MAX, -FLT_MAX), uvLow(FLT_MAX, FLT_MAX), uvHigh(-FLT_MAX, -FLT_MAX);
        for (unsigned i = from; i < to; ++i) {
            const ImDrawVert& vertex = list.VtxBuffer[int(list.IdxBuffer[int(i)] + command.VtxOffset)];
            low = ImVec2(std::min(low.x, vertex.pos.x), std::min(low.y, vertex.pos.y));
            high = ImVec2(std::max(high.x, vertex.pos.x), std::max(high.y, vertex.pos.y));
            uvLow = ImVec2(std::min(uvLow.x, vertex.uv.x), std::min(uvLow.y, vertex.uv.y));
            uvHigh = ImVec2(std::max(uvHigh.x, vertex.uv.x), std::max(uvHigh.y, vertex.uv.y));
        }
        if (uvLow.x != 0.f || uvLow.y != 0.f || uvHigh.x != 1.f || uvHigh.y != 1.f) return false;
        if (low.x != std::round(low.x) || low.y != std::round(low.y)) return false;
        GLint width = 0;
        GLint height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        if (width <= 0 || height <= 0) return false;
        const float times = (high.x - low.x) / static_cast<float>(width);
        return times >= 1.f && times == std::round(times) && high.y - low.y == times * static_cast<float>(height);
    }

    // The lists over the framebuffer, blended, each command kept to its clip rectangle. A command's triangles that
    // all take the font atlas's white pixel are flat fills (the panels, the bars): they are drawn in runs with the
    // flat program, the rest with the textured one, in their order.
    void DrawLists(const ImDrawData& data) {
        const ImGuiIO& io = ImGui::GetIO();
        const float width = data.DisplaySize.x;
        const float height = data.DisplaySize.y;
        if (data.CmdListsCount == 0 || width <= 0.f || height <= 0.f) return;
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_SCISSOR_TEST);
        glActiveTexture(GL_TEXTURE0);
        for (Program* program : {&*Textured, &*Flat}) {
            program->Use();
            glUniform2f((*program)["uScale"], 2.f / width, -2.f / height);
            glUniform2f((*program)["uOffset"], -1.f - 2.f * data.DisplayPos.x / width,
                        1.f + 2.f * data.DisplayPos.y / height);
        }
        // The vertex buffer is bound anew (the binding is not the array object's); the index buffer is the array's.
        glBindVertexArray(Vao);
        glBindBuffer(GL_ARRAY_BUFFER, Vertices);
        const ImVec2 white = io.Fonts->TexUvWhitePixel;
        const ImTextureID font = io.Fonts->TexID;
        const auto isWhite = [white](const ImDrawVert& vertex) {
            return vertex.uv.x == white.x && vertex.uv.y == white.y;
        };
        for (int l = 0; l < data.CmdListsCount; ++l) {
            const ImDrawList& list = *data.CmdLists[l];
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.VtxBuffer.Size) * sizeof(ImDrawVert),
                         list.VtxBuffer.Data, GL_STREAM_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.IdxBuffer.Size) * sizeof(ImDrawIdx),
                         list.IdxBuffer.Data, GL_STREAM_DRAW);
            for (const ImDrawCmd& command : list.CmdBuffer) {
                // The game draws no callbacks of its own.
                if (command.UserCallback != nullptr) continue;
                const ImVec2 low(command.ClipRect.x - data.DisplayPos.x, command.ClipRect.y - data.DisplayPos.y);
                const ImVec2 high(command.ClipRect.z - data.DisplayPos.x, command.ClipRect.w - data.DisplayPos.y);
                if (high.x <= low.x || high.y <= low.y) continue;
                glScissor(static_cast<GLint>(low.x), static_cast<GLint>(height - high.y),
                          static_cast<GLsizei>(high.x - low.x), static_cast<GLsizei>(high.y - low.y));
                const ImTextureID texture = command.GetTexID();
                const auto draw = [&](unsigned from, unsigned to, bool flat) {
                    if (to <= from) return;
                    if (flat) {
                        Flat->Use();
                    } else {
                        Textured->Use();
                        const auto name = static_cast<GLuint>(reinterpret_cast<std::intptr_t>(texture));
                        glBindTexture(GL_TEXTURE_2D, name);
                        if (texture != font) {
                            const GLint filter = WholeTimesItsSize(list, command, from, to) ? GL_NEAREST : GL_LINEAR;
                            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
                            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
                        }
                    }
                    glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(to - from),
                                             sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                             reinterpret_cast<void*>(std::size_t(from) * sizeof(ImDrawIdx)),
                                             static_cast<GLint>(command.VtxOffset));
                };
                const unsigned end = command.IdxOffset + command.ElemCount;
                unsigned start = command.IdxOffset;
                bool runFlat = false;
                for (unsigned i = command.IdxOffset; i + 3 <= end; i += 3) {
                    bool flat = texture == font;
                    for (unsigned corner = 0; corner < 3 && flat; ++corner)
                        flat = isWhite(list.VtxBuffer[int(list.IdxBuffer[int(i + corner)] + command.VtxOffset)]);
                    if (i == start) {
                        runFlat = flat;
                    } else if (flat != runFlat) {
                        draw(start, i, runFlat);
                        start = i;
                        runFlat = flat;
                    }
                }
                draw(start, end, runFlat);
            }
        }
        glBindVertexArray(0);
        glDisable(GL_SCISSOR_TEST);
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
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        glGenTextures(1, &FontTexture);
        glBindTexture(GL_TEXTURE_2D, FontTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(FontTexture)));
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
    // ImGui only makes lists here, which we draw: no settings file, no log, no input of its own.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendRendererName = "hush";
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    try {
        state.MakeDeviceObjects();
    } catch (const GlError& failure) {
        error = failure.what();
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
    if (const ImDrawData* data = ImGui::GetDrawData()) _state->DrawLists(*data);
}

}  // namespace hush::engine::gl
