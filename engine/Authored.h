#pragma once

namespace hush::engine {

// Anything whose fields content files set: components and data assets.
class Authored {
public:
    virtual ~Authored() = default;
};

}  // namespace hush::engine
