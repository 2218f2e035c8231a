/*
 * Resolves a picture's name to a shared, cached picture. Get looks in the cache first, then among
 * the registered generators, and last on disk, so a generator hides a file of the same name.
 * MakeNext fills the same cache ahead of need by walking the generators in name order, one per
 * call.
 */
#include "engine/render/PictureLibrary.h"

#include "engine/render/PictureFile.h"

namespace hush::engine {

void PictureLibrary::Register(std::string name, Generator generate) {
    // Forgetting the old picture makes the next Get run the new generator; whoever still holds the
    // old pointer keeps the old picture.
    if (const auto made = _made.find(name); made != _made.end()) _made.erase(made);
    _generators.insert_or_assign(std::move(name), std::move(generate));
}

std::shared_ptr<const Picture> PictureLibrary::Get(std::string_view name) {
    if (const auto made = _made.find(name); made != _made.end()) return made->second;
    std::shared_ptr<const Picture> picture;
    if (const auto generator = _generators.find(name); generator != _generators.end()) {
        Picture generated = generator->second();
        if (generated.Empty())
            throw PictureError("picture '" + std::string(name) + "' is made by code as an empty picture");
        picture = std::make_shared<const Picture>(std::move(generated));
    } else {
        // The check below works on the normalised text alone: "a/../../b.png" becomes "../b.png"
        // and is refused.
        const std::filesystem::path relative(name);
        // Content names files inside its own folder; anything that could climb out of it is refused.
        if (name.empty() || relative.is_absolute() || relative.lexically_normal().string().starts_with(".."))
            throw PictureError("picture '" + std::string(name) +
                               "' is neither made by the game nor a file inside the content folder");
        const std::filesystem::path file = _contentRoot / relative;
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error))
            throw PictureError("picture '" + std::string(name) +
                               "' is neither made by the game nor a file: " + file.string() + " does not exist");
        picture = std::make_shared<const Picture>(ReadPictureFile(file));
    }
    // Reached only on success, so a name that failed is tried afresh at the next Get.
    _made.emplace(std::string(name), picture);
    return picture;
}

bool PictureLibrary::MakeNext() {
    // Resuming after the last name tried keeps a failing generator from being run on every call. A
    // name registered later that sorts before it is left to Get.
    auto next = _lastTried ? _generators.upper_bound(*_lastTried) : _generators.begin();
    while (next != _generators.end() && _made.contains(next->first)) ++next;
    if (next == _generators.end()) return false;
    // Noted before Get runs, so that a generator that throws still counts as tried.
    _lastTried = next->first;
    try {
        (void)Get(next->first);
    } catch (const std::exception&) {
        // Reported by Get when the picture is wanted.
    }
    return true;
}

}  // namespace hush::engine
