/*
 * Wraps navigation mesh tile data in a checked byte format and unwraps it again. NavMeshKey hashes
 * the geometry and the build settings; the encoder stores that key, and the decoder refuses data
 * whose key differs from the one it is given, so a bake is not used after its inputs change.
 * Encoder and decoder share one fixed layout and have to be changed together. An unusable input is
 * reported as text in the result, not thrown.
 */
#include "engine/navigation/BakedNavMesh.h"

#include <array>
#include <bit>
#include <cstring>

namespace hush::engine {

namespace {

constexpr std::array<std::uint8_t, 8> Magic = {'H', 'U', 'S', 'H', 'N', 'A', 'V', '\n'};
// Magic at 0, version at 8, key at 12, length at 20 and checksum at 28; the tile data starts at
// 36.
constexpr std::size_t HeaderSize = 8 + 4 + 8 + 8 + 8;

// The 64-bit FNV-1a hash: each byte is XORed in and the result multiplied, so the order of the
// bytes matters.
class Fnv1a {
public:
    void Add(std::span<const std::uint8_t> bytes) {
        for (const std::uint8_t byte : bytes) {
            _hash ^= byte;
            _hash *= 0x100000001b3ull;
        }
    }
    // Fed lowest byte first, so the hash does not depend on the host's byte order.
    void Add(std::uint64_t value) {
        std::array<std::uint8_t, 8> bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
        Add(bytes);
    }
    // Hashes the bit pattern, not the numeric value: 0.0 and -0.0 give different keys.
    void Add(float value) { Add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(value))); }
    [[nodiscard]] std::uint64_t Value() const { return _hash; }

private:
    std::uint64_t _hash = 0xcbf29ce484222325ull;
};

void PutLittle(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Does not check the range; the decoder tests for a full header before calling it.
std::uint64_t GetLittle(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value |= static_cast<std::uint64_t>(bytes[at + static_cast<std::size_t>(i)]) << (8 * i);
    return value;
}

std::uint64_t Checksum(std::span<const std::uint8_t> bytes) {
    Fnv1a hash;
    hash.Add(bytes);
    return hash.Value();
}

// The problem is a phrase without a subject, such as "is cut short", to be put after a name.
BakedNavMeshRead Unusable(std::string problem) {
    BakedNavMeshRead read;
    read.Problem = std::move(problem);
    return read;
}

}  // namespace

// Each input that shapes the mesh has to be hashed here; with one left out, a bake made from its
// old value would still match.
std::uint64_t NavMeshKey(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings) {
    Fnv1a hash;
    hash.Add(static_cast<std::uint64_t>(BakedNavMeshVersion));
    for (const float value : {settings.CellSize, settings.CellHeight, settings.AgentHeight, settings.AgentRadius,
                              settings.AgentMaxClimb, settings.AgentMaxSlope})
        hash.Add(value);
    // Each list's length goes first, so no two different geometries run together into the same bytes.
    hash.Add(static_cast<std::uint64_t>(geometry.Vertices.size()));
    for (const float value : geometry.Vertices) hash.Add(value);
    hash.Add(static_cast<std::uint64_t>(geometry.Triangles.size()));
    // Going through 32 bits keeps a negative index from being sign-extended: -1 is hashed as
    // 0xFFFFFFFF.
    for (const int index : geometry.Triangles) hash.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(index)));
    hash.Add(static_cast<std::uint64_t>(geometry.Walkable.size()));
    hash.Add(geometry.Walkable);
    return hash.Value();
}

std::vector<std::uint8_t> EncodeBakedNavMesh(std::uint64_t key, std::span<const std::uint8_t> tileData) {
    std::vector<std::uint8_t> out(Magic.begin(), Magic.end());
    out.reserve(HeaderSize + tileData.size());
    PutLittle(out, BakedNavMeshVersion, 4);
    PutLittle(out, key, 8);
    PutLittle(out, tileData.size(), 8);
    PutLittle(out, Checksum(tileData), 8);
    out.insert(out.end(), tileData.begin(), tileData.end());
    return out;
}

BakedNavMeshRead DecodeBakedNavMesh(std::span<const std::uint8_t> bytes, std::uint64_t key) {
    // Has to come first: the fixed offsets read below, and the subtraction of HeaderSize, need at
    // least 36 bytes.
    if (bytes.size() < HeaderSize) return Unusable("is cut short (" + std::to_string(bytes.size()) + " bytes)");
    if (!std::equal(Magic.begin(), Magic.end(), bytes.begin())) return Unusable("is no baked navigation mesh");
    // Judged before the fields behind it, whose layout is only known for this version.
    if (const std::uint64_t version = GetLittle(bytes, 8, 4); version != BakedNavMeshVersion)
        return Unusable("has format version " + std::to_string(version) + ", not " +
                        std::to_string(BakedNavMeshVersion));
    if (GetLittle(bytes, 12, 8) != key) return Unusable("was baked from other level geometry or settings");
    const std::uint64_t length = GetLittle(bytes, 20, 8);
    // Must match exactly, so surplus bytes are refused as well as missing ones.
    if (length != bytes.size() - HeaderSize)
        return Unusable("holds " + std::to_string(bytes.size() - HeaderSize) + " bytes of tile data, not " +
                        std::to_string(length));
    const auto tileData = bytes.subspan(HeaderSize);
    if (Checksum(tileData) != GetLittle(bytes, 28, 8)) return Unusable("is damaged (its checksum does not match)");
    BakedNavMeshRead read;
    read.TileData.assign(tileData.begin(), tileData.end());
    return read;
}

bool IsBakeableSceneName(const std::string& name) {
    if (name.empty()) return false;
    for (const char c : name) {
        // Plain ASCII ranges, independent of the locale: "Level_01" passes, while "a/b", "a.b" and
        // accented letters do not.
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '_' && c != '-') return false;
    }
    return true;
}

}  // namespace hush::engine
