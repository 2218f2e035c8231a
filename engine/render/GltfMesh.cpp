/*
 * Reads a glTF file, text or binary, into one MeshData with the node transforms baked into the
 * vertices. ReadGltfMesh loads the file, then Builder walks the nodes of one scene and appends
 * each primitive it meets to shared vertex and index lists, while Reader fetches the numbers from
 * the file's buffers and checks them. Positions and normals pass from glTF's right-handed space to
 * the engine's left-handed one by negating x. A failed check throws a MeshError that begins with
 * the file's name.
 */
#include "engine/render/GltfMesh.h"

#include <tiny_gltf.h>

#include <cstring>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <string>

namespace hush::engine {

namespace {

constexpr int ModeTriangles = 4;
// Past this a file is a mistake, not a prop.
constexpr std::size_t MaximumVertices = 4'000'000;

// Turns accessors into plain arrays. It refers to the model without owning it, so the model must
// outlive it.
class Reader {
public:
    Reader(const tinygltf::Model& model, std::string file) : _model(model), _file(std::move(file)) {}

    // As this never returns, callers need no else branch, and a switch may end in it without
    // giving a value.
    [[noreturn]] void Fail(const std::string& message) const { throw MeshError(_file + ": " + message); }

    // The accessor's elements as floats (`width` of them each), normalised integers scaled to 0..1.
    std::vector<float> Floats(int accessorIndex, int width, const std::string& what) const {
        const tinygltf::Accessor& accessor = Accessor(accessorIndex, what);
        // The width must match exactly: callers divide the list's size by it to get the element
        // count.
        if (tinygltf::GetNumComponentsInType(accessor.type) != width)
            Fail(what + ": has " + std::to_string(tinygltf::GetNumComponentsInType(accessor.type)) +
                 " components an element, not " + std::to_string(width));
        std::vector<float> values(accessor.count * std::size_t(width));
        const auto [data, stride, componentSize] = Span(accessor, what);
        for (std::size_t i = 0; i < accessor.count; ++i) {
            for (int c = 0; c < width; ++c) {
                // With a stride of 32 and 4-byte components, component 2 of element 3 lies 3 * 32
                // + 2 * 4 = 104 bytes after the accessor's first byte.
                const unsigned char* at = data + i * stride + std::size_t(c) * componentSize;
                values[i * std::size_t(width) + std::size_t(c)] =
                    Component(at, accessor.componentType, accessor.normalized, what);
            }
        }
        return values;
    }

    // Widens 8, 16 and 32-bit indices to 32 bits. They still count from the primitive's own first
    // vertex; AddMesh shifts them.
    std::vector<std::uint32_t> Indices(int accessorIndex, std::size_t vertexCount) const {
        const std::string what = "the indices";
        const tinygltf::Accessor& accessor = Accessor(accessorIndex, what);
        if (accessor.type != TINYGLTF_TYPE_SCALAR) Fail(what + ": are not scalars");
        const auto [data, stride, componentSize] = Span(accessor, what);
        std::vector<std::uint32_t> indices(accessor.count);
        for (std::size_t i = 0; i < accessor.count; ++i) {
            const unsigned char* at = data + i * stride;
            std::uint32_t index = 0;
            switch (accessor.componentType) {
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    index = *at;
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    std::uint16_t value;
                    // Copied rather than read through a cast pointer, since the file's offsets
                    // need not leave the value aligned.
                    std::memcpy(&value, at, sizeof value);
                    index = value;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                    std::memcpy(&index, at, sizeof index);
                    break;
                default:
                    Fail(what + ": are not unsigned integers");
            }
            // AddMesh and FlatNormals use the indices without another test, so the limit is
            // enforced here: 24 vertices allow 0 to 23.
            if (index >= vertexCount)
                Fail(what + ": name vertex " + std::to_string(index) + " of " + std::to_string(vertexCount));
            indices[i] = index;
        }
        (void)componentSize;
        return indices;
    }

private:
    // Points into the model's buffer and owns nothing. Stride leads from one element to the next,
    // ComponentSize from one number to the next inside an element.
    struct Bytes {
        const unsigned char* Data;
        std::size_t Stride;
        std::size_t ComponentSize;
    };

    const tinygltf::Accessor& Accessor(int index, const std::string& what) const {
        if (index < 0 || std::size_t(index) >= _model.accessors.size())
            Fail(what + ": names accessor " + std::to_string(index) + ", which does not exist");
        const tinygltf::Accessor& accessor = _model.accessors[std::size_t(index)];
        // A sparse accessor keeps some of its values apart from the main ones; reading only the
        // main ones would give wrong numbers without an error.
        if (accessor.sparse.isSparse) Fail(what + ": is a sparse accessor, which is not read");
        return accessor;
    }

    // Where the accessor's bytes are, checked to lie wholly inside its buffer.
    Bytes Span(const tinygltf::Accessor& accessor, const std::string& what) const {
        if (accessor.bufferView < 0 || std::size_t(accessor.bufferView) >= _model.bufferViews.size())
            Fail(what + ": has no buffer view");
        const tinygltf::BufferView& view = _model.bufferViews[std::size_t(accessor.bufferView)];
        if (view.buffer < 0 || std::size_t(view.buffer) >= _model.buffers.size()) Fail(what + ": has no buffer");
        const tinygltf::Buffer& buffer = _model.buffers[std::size_t(view.buffer)];
        const int componentSizeSigned =
            tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor.componentType));
        const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type));
        if (componentSizeSigned <= 0 || components <= 0) Fail(what + ": has an unknown component type");
        const std::size_t componentSize = std::size_t(componentSizeSigned);
        const std::size_t elementSize = componentSize * std::size_t(components);
        // A byteStride of 0 means the elements are packed, so three floats step by 12 bytes. A
        // larger stride passes over other data interleaved with them.
        const std::size_t stride = view.byteStride > 0 ? view.byteStride : elementSize;
        if (stride < elementSize) Fail(what + ": has a stride shorter than an element");
        const std::size_t start = view.byteOffset + accessor.byteOffset;
        // Returns before the end is worked out, because count - 1 would wrap round to a huge
        // number. The pointer must not be read then.
        if (accessor.count == 0) return {buffer.data.data(), stride, componentSize};
        // The last element takes its own size, not a whole stride: start 12, count 3, stride 32
        // and 12-byte elements end at 12 + 2 * 32 + 12 = 88.
        const std::size_t end = start + (accessor.count - 1) * stride + elementSize;
        // The view and the buffer are both tested, as a view may claim more bytes than its buffer
        // holds.
        if (end > view.byteOffset + view.byteLength || end > buffer.data.size() || start > buffer.data.size())
            Fail(what + ": reads past the end of its buffer (" + std::to_string(end) + " bytes of " +
                 std::to_string(std::min(view.byteOffset + view.byteLength, buffer.data.size())) + ")");
        return {buffer.data.data() + start, stride, componentSize};
    }

    // A normalised byte of 51 gives 0.2, a plain one 51. Signed and 32-bit integers are refused.
    float Component(const unsigned char* at, int type, bool normalized, const std::string& what) const {
        switch (type) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float value;
                std::memcpy(&value, at, sizeof value);
                // A NaN or infinity would spread into the vertices and whatever is computed from
                // them.
                if (!std::isfinite(value)) Fail(what + ": holds a number that is not finite");
                return value;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return normalized ? *at / 255.f : *at;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t value;
                std::memcpy(&value, at, sizeof value);
                return normalized ? value / 65535.f : value;
            }
            default:
                Fail(what + ": has a component type that is not read here");
        }
    }

    const tinygltf::Model& _model;
    std::string _file;
};

// A node gives its transform as one matrix or as separate parts; a part that is absent counts as
// identity.
glm::mat4 NodeMatrix(const tinygltf::Node& node) {
    if (node.matrix.size() == 16) {
        glm::mat4 matrix(1.f);
        // glTF and glm both store matrices column by column, so the numbers go over in their given
        // order.
        for (int i = 0; i < 16; ++i) glm::value_ptr(matrix)[i] = static_cast<float>(node.matrix[std::size_t(i)]);
        return matrix;
    }
    glm::mat4 matrix(1.f);
    if (node.translation.size() == 3)
        matrix = glm::translate(matrix, glm::vec3(node.translation[0], node.translation[1], node.translation[2]));
    // glTF stores a quaternion as x, y, z, w, while glm's constructor takes w first, hence index 3
    // in front.
    if (node.rotation.size() == 4)
        matrix *= glm::mat4_cast(glm::quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                                           static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2])));
    // Each part multiplies on the right, so a point is scaled first, then turned, then moved: x =
    // 1 with scale 2 and translation 5 lands at 7.
    if (node.scale.size() == 3) matrix = glm::scale(matrix, glm::vec3(node.scale[0], node.scale[1], node.scale[2]));
    return matrix;
}

// Gathers all primitives into _mesh. The model and the reader are held by reference and must
// outlive it.
class Builder {
public:
    Builder(const tinygltf::Model& model, const Reader& reader) : _model(model), _reader(reader) {}

    void AddNode(int index, const glm::mat4& parent, int depth) {
        if (index < 0 || std::size_t(index) >= _model.nodes.size())
            _reader.Fail("a scene names node " + std::to_string(index) + ", which does not exist");
        // glTF forbids cycles; a broken file that has one must not recurse for ever.
        if (depth > 64) _reader.Fail("its nodes nest deeper than 64 (a cycle?)");
        const tinygltf::Node& node = _model.nodes[std::size_t(index)];
        // The parent stands on the left, so the node's own transform acts first. A mesh named by
        // two nodes is added twice, once under each transform.
        const glm::mat4 world = parent * NodeMatrix(node);
        if (node.mesh >= 0) AddMesh(node.mesh, world);
        for (const int child : node.children) AddNode(child, world, depth + 1);
    }

    void AddMesh(int index, const glm::mat4& world) {
        if (std::size_t(index) >= _model.meshes.size())
            _reader.Fail("a node names mesh " + std::to_string(index) + ", which does not exist");
        const tinygltf::Mesh& mesh = _model.meshes[std::size_t(index)];
        // The inverse transpose keeps normals at right angles to their surface under uneven scale:
        // with x doubled, (1, 1, 0) becomes (0.5, 1, 0) before it is normalised. Translation is
        // left out, as it does not act on directions.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(world)));
        for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
            const tinygltf::Primitive& primitive = mesh.primitives[p];
            const std::string where = "mesh '" + mesh.name + "' primitive " + std::to_string(p);
            // A mode of -1 means none was set, and glTF's default is triangles.
            if (primitive.mode != ModeTriangles && primitive.mode != -1)
                _reader.Fail(where + " draws mode " + std::to_string(primitive.mode) + ", not triangles");
            const auto position = primitive.attributes.find("POSITION");
            if (position == primitive.attributes.end()) _reader.Fail(where + " has no POSITION");
            const std::vector<float> positions = _reader.Floats(position->second, 3, where + " POSITION");
            const std::size_t count = positions.size() / 3;
            // The limit counts the whole mesh so far, not this primitive alone. It also keeps the
            // casts to 32-bit indices below from losing anything.
            if (_mesh.Vertices.size() + count > MaximumVertices)
                _reader.Fail("holds more than " + std::to_string(MaximumVertices) + " vertices");
            std::vector<float> normals, uvs, colors;
            int colorWidth = 4;
            if (const auto found = primitive.attributes.find("NORMAL"); found != primitive.attributes.end())
                normals = _reader.Floats(found->second, 3, where + " NORMAL");
            if (const auto found = primitive.attributes.find("TEXCOORD_0"); found != primitive.attributes.end())
                uvs = _reader.Floats(found->second, 2, where + " TEXCOORD_0");
            if (const auto found = primitive.attributes.find("COLOR_0"); found != primitive.attributes.end()) {
                const std::size_t accessor = std::size_t(found->second);
                // COLOR_0 may have three or four components, so the accessor's type is looked at
                // before reading. A bad index skips this look and is reported by Floats.
                if (accessor < _model.accessors.size() && _model.accessors[accessor].type == TINYGLTF_TYPE_VEC3)
                    colorWidth = 3;
                colors = _reader.Floats(found->second, colorWidth, where + " COLOR_0");
            }
            // The vertex loop reads every list with the same i, so a list that is present must
            // have one value for each position. An empty list counts as absent.
            for (const auto* list : {&normals, &uvs}) {
                const std::size_t width = list == &normals ? 3 : 2;
                if (!list->empty() && list->size() / width != count)
                    _reader.Fail(where + " has " + std::to_string(list->size() / width) + " " +
                                 (list == &normals ? "NORMAL" : "TEXCOORD_0") + " values for " + std::to_string(count) +
                                 " positions");
            }
            if (!colors.empty() && colors.size() / std::size_t(colorWidth) != count)
                _reader.Fail(where + " has a COLOR_0 value count unlike its POSITION count");
            const glm::vec4 base = BaseColor(primitive.material);

            std::vector<std::uint32_t> indices;
            if (primitive.indices >= 0) {
                indices = _reader.Indices(primitive.indices, count);
            } else {
                indices.resize(count);
                // Without indices the vertices are used in order, three to a triangle: 6 positions
                // give the indices 0 to 5, two triangles.
                for (std::size_t i = 0; i < count; ++i) indices[i] = static_cast<std::uint32_t>(i);
            }
            if (indices.size() % 3 != 0) _reader.Fail(where + " has an index count that is not a multiple of 3");

            // Taken before this primitive's vertices are added. With 100 vertices already in the
            // mesh, the primitive's index 2 becomes 102.
            const auto first = static_cast<std::uint32_t>(_mesh.Vertices.size());
            for (std::size_t i = 0; i < count; ++i) {
                MeshVertex vertex;
                vertex.Position = Mirror(
                    glm::vec3(world * glm::vec4(positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2], 1.f)));
                if (!normals.empty()) {
                    const glm::vec3 n =
                        normalMatrix * glm::vec3(normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]);
                    // A normal of zero length cannot be normalised, so it becomes straight up.
                    vertex.Normal = glm::length(n) > 0.f ? Mirror(glm::normalize(n)) : glm::vec3(0.f, 1.f, 0.f);
                }
                if (!uvs.empty()) vertex.Uv = {uvs[i * 2], uvs[i * 2 + 1]};
                glm::vec4 color = base;
                if (!colors.empty()) {
                    const std::size_t at = i * std::size_t(colorWidth);
                    // The vertex colour tints the material's: 0.5 times 0.5 gives 0.25. A colour
                    // of three components gets alpha 1, which leaves the material's alpha as it
                    // is.
                    color *=
                        glm::vec4(colors[at], colors[at + 1], colors[at + 2], colorWidth == 4 ? colors[at + 3] : 1.f);
                }
                vertex.Color = color;
                _mesh.Vertices.push_back(vertex);
            }
            // Mirroring turns glTF's counter-clockwise front faces into ours; the order stays.
            for (const std::uint32_t index : indices) _mesh.Indices.push_back(first + index);
            // Comes after the vertex loop because it works from the finished, mirrored positions.
            if (normals.empty()) FlatNormals(first, indices);
        }
    }

    // Moves the mesh out, so the builder should add nothing after this.
    MeshData Take() { return std::move(_mesh); }

private:
    // Applied after the world transform, so the node matrices can be multiplied in glTF's own
    // space and only the results change handedness.
    static glm::vec3 Mirror(glm::vec3 v) { return {-v.x, v.y, v.z}; }

    glm::vec4 BaseColor(int material) const {
        // White is the neutral value here, since it is multiplied with the vertex colours.
        if (material < 0 || std::size_t(material) >= _model.materials.size()) return glm::vec4(1.f);
        const auto& factor = _model.materials[std::size_t(material)].pbrMetallicRoughness.baseColorFactor;
        if (factor.size() != 4) return glm::vec4(1.f);
        return {factor[0], factor[1], factor[2], factor[3]};
    }

    // Without normals in the file each vertex takes the normal of a face it belongs to.
    void FlatNormals(std::uint32_t first, const std::vector<std::uint32_t>& indices) {
        // Where triangles share a vertex, a later triangle writes over the normal an earlier one
        // gave it.
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            MeshVertex& a = _mesh.Vertices[first + indices[t]];
            const MeshVertex& b = _mesh.Vertices[first + indices[t + 1]];
            const MeshVertex& c = _mesh.Vertices[first + indices[t + 2]];
            // Counter-clockwise in a left-handed space: the plain cross product points inwards.
            const glm::vec3 n = -glm::cross(b.Position - a.Position, c.Position - a.Position);
            // A triangle without area has no direction: its first corner keeps the normal it had,
            // and the other two copy that.
            if (glm::length(n) > 0.f) a.Normal = glm::normalize(n);
            _mesh.Vertices[first + indices[t + 1]].Normal = a.Normal;
            _mesh.Vertices[first + indices[t + 2]].Normal = a.Normal;
        }
    }

    const tinygltf::Model& _model;
    const Reader& _reader;
    MeshData _mesh;
};

}  // namespace

MeshData ReadGltfMesh(const std::filesystem::path& file) {
    const std::string label = file.string();
    std::error_code error;
    // With an error code the test gives false instead of throwing, so a folder or a path that
    // cannot be queried also ends as a MeshError.
    if (!std::filesystem::is_regular_file(file, error)) throw MeshError(label + ": does not exist");
    tinygltf::TinyGLTF loader;
    // Pictures inside a glTF file are not used (materials come from content), so they are not decoded.
    loader.SetImageLoader([](tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*,
                             int, void*) { return true; },
                          nullptr);
    tinygltf::Model model;
    std::string errors;
    std::string warnings;
    // The comparison is case-sensitive, and every other extension is read as the text form.
    const bool binary = file.extension() == ".glb";
    const bool read = binary ? loader.LoadBinaryFromFile(&model, &errors, &warnings, label)
                             : loader.LoadASCIIFromFile(&model, &errors, &warnings, label);
    if (!read) {
        while (!errors.empty() && (errors.back() == '\n' || errors.back() == ' ')) errors.pop_back();
        // The loader's own message is added in brackets when it gave one, with trailing spaces and
        // line breaks already cut off.
        throw MeshError(label + ": is not a glTF file it can read" + (errors.empty() ? "" : " (" + errors + ")"));
    }
    const Reader reader(model, label);
    Builder builder(model, reader);
    if (!model.scenes.empty()) {
        // Only one scene is read: the default one, or the first when the file names none.
        const std::size_t scene = model.defaultScene >= 0 ? std::size_t(model.defaultScene) : 0;
        if (scene >= model.scenes.size()) reader.Fail("its default scene does not exist");
        for (const int node : model.scenes[scene].nodes) builder.AddNode(node, glm::mat4(1.f), 0);
    } else {
        // Without a scene no node places the meshes, so each is added once, untransformed.
        for (std::size_t m = 0; m < model.meshes.size(); ++m) builder.AddMesh(static_cast<int>(m), glm::mat4(1.f));
    }
    MeshData mesh = builder.Take();
    // Vertices alone are not enough: a scene without meshes and primitives with empty index lists
    // both end here.
    if (mesh.Indices.empty()) reader.Fail("holds no triangles");
    // Bounds come last, once all the vertices are in place.
    mesh.ComputeBounds();
    return mesh;
}

}  // namespace hush::engine
