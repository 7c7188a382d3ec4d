#pragma once
// A counted set of text tags on a scene object ("metal" on weapon parts, "ground" on walkable
// surfaces). Independent of the engine's single scene tag. Tags compare case-sensitively.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace game {

class ITaggable {
public:
    virtual ~ITaggable() = default;
    // A snapshot of the present tags, each once.
    virtual std::vector<std::string> tags() const = 0;
};

class TagController : public engine::Component, public ITaggable {
public:
    // Authored start-up tags, added at start in order (duplicates count twice).
    std::vector<std::string> defaultTags;

    std::vector<std::string> tags() const override;
    bool Contains(const std::string& tag) const;
    // True for an empty list; stops at the first absent tag.
    bool ContainsAll(const std::vector<std::string>& tags) const;
    // False for an empty list; stops at the first present tag.
    bool ContainsAny(const std::vector<std::string>& tags) const;
    bool SatisfiesRequirements(const std::vector<std::string>& mustBePresentTags,
                               const std::vector<std::string>& mustBeAbsentTags) const;
    void AddTag(const std::string& tag);
    void RemoveTag(const std::string& tag);
    int CountOf(const std::string& tag) const;

    engine::Event<const std::string&> tagAdded;
    engine::Event<const std::string&> tagRemoved;

    void Start() override;

private:
    std::unordered_map<std::string, int> m_TagCountMap;
};

} // namespace game
