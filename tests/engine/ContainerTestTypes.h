#pragma once

#include <string>
#include <vector>

#include "engine/Container.h"

// The types both container suites bind: what the container makes, and the interfaces it hands them out by.
// Named (not anonymous) so the type names in error messages are predictable.
namespace hush::containertest {

using engine::Implements;

// What the test types did, in order.
struct Journal {
    std::vector<std::string> Lines;
};

class IFirst {
public:
    virtual ~IFirst() = default;
    virtual int First() = 0;
};

class ISecond {
public:
    virtual ~ISecond() = default;
    virtual int Second() = 0;
};

class IMissing {
public:
    virtual ~IMissing() = default;
};

// ISecond sits at an offset inside Service, so a wrong pointer conversion shows.
class Service : public IFirst, public ISecond {
public:
    using Interfaces = Implements<IFirst, ISecond>;
    int First() override { return 1; }
    int Second() override { return 2; }
};

struct Alpha {
    explicit Alpha(Journal& journal) : Log(journal) { Log.Lines.push_back("Alpha"); }
    ~Alpha() { Log.Lines.push_back("~Alpha"); }
    Journal& Log;
};

struct Beta {
    explicit Beta(Journal& journal) : Log(journal) { Log.Lines.push_back("Beta"); }
    ~Beta() { Log.Lines.push_back("~Beta"); }
    Journal& Log;
};

}  // namespace hush::containertest
