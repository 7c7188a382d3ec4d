/*
 * Turns lifecycle callbacks into plain strings of the form "name.Step", kept in the order they
 * arrive. Several recorders can share one journal, which lets a test compare the order of calls
 * between components.
 */
#pragma once
// A component that writes every lifecycle step it receives into a shared journal.
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace testing_support {

struct Journal {
    std::vector<std::string> entries;
    void Add(const std::string& who, const std::string& what) { entries.push_back(who + "." + what); }
    // The entries of one component, without its name.
    std::vector<std::string> Of(const std::string& who) const {
        std::vector<std::string> out;
        // The dot is part of the prefix, so asking for "a" does not pick up entries of a component
        // called "ab".
        for (const auto& e : entries)
            if (e.rfind(who + ".", 0) == 0) out.push_back(e.substr(who.size() + 1));
        return out;
    }
    // Matches the whole entry, name included, as in "a.Start"; a bare step name counts nothing.
    int Count(const std::string& entry) const {
        int n = 0;
        for (const auto& e : entries) n += e == entry;
        return n;
    }
};

class Recorder : public engine::Component {
public:
    Recorder(Journal& j, std::string who) : journal(j), id(std::move(who)) {}
    void Awake() override { journal.Add(id, "Awake"); }
    void OnEnable() override { journal.Add(id, "OnEnable"); }
    void Start() override { journal.Add(id, "Start"); }
    void FixedUpdate() override { journal.Add(id, "FixedUpdate"); }
    void Update() override { journal.Add(id, "Update"); }
    void LateUpdate() override { journal.Add(id, "LateUpdate"); }
    void OnDisable() override { journal.Add(id, "OnDisable"); }
    void OnDestroy() override { journal.Add(id, "OnDestroy"); }
    // Held by reference and written to as late as OnDestroy, so the journal has to outlive the
    // scene that owns the component.
    Journal& journal;
    std::string id;
};

} // namespace testing_support
