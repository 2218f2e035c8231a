#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/render/Picture.h"

namespace hush::engine {

// Every picture a run can show, by name: pictures the game makes in code (registered with a generator, made on
// first use) and picture files under the content folder ("pictures/door.png", read on first use). Each is made
// or read once and kept for the run, so a scene reload costs nothing and the renderer can key its textures on
// the name. Owned by the engine; main thread only.
class PictureLibrary {
public:
    using Generator = std::function<Picture()>;

    explicit PictureLibrary(std::filesystem::path contentRoot) : _contentRoot(std::move(contentRoot)) {}

    // A picture made by code under `name`; registering a name again replaces its generator (and what it made).
    void Register(std::string name, Generator generate);
    [[nodiscard]] bool IsGenerated(std::string_view name) const { return _generators.contains(name); }

    // The picture of that name, made or read now if it is not yet. Throws PictureError saying why there is
    // none: a name that is neither generated nor a readable picture file under the content folder.
    [[nodiscard]] std::shared_ptr<const Picture> Get(std::string_view name);

    // Makes the next picture made by code that is not made yet (in the order of their names) and says whether there
    // was one: a renderer calls it with time to spare, so that a picture is ready before it is first shown (a scream
    // face takes about ten milliseconds to paint, a frame's worth at the moment it flashes). One whose generator
    // fails is passed over; Get reports it when it is wanted.
    bool MakeNext();

private:
    std::filesystem::path _contentRoot;
    std::map<std::string, Generator, std::less<>> _generators;
    std::map<std::string, std::shared_ptr<const Picture>, std::less<>> _made;
    // The last name MakeNext tried, once it has tried one.
    std::optional<std::string> _lastTried;
};

}  // namespace hush::engine
