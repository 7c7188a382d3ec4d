/*
 * Keeps a count per tag so that several sources can hold the same tag at once. AddTag and
 * RemoveTag move the count, and the events fire only when a tag first appears or finally
 * disappears. A stored count is at least 1, which is why the queries need only test whether the
 * key exists.
 */
#include "game/combat/tag_controller.h"

#include "engine/core/log.h"

namespace game {

std::vector<std::string> TagController::tags() const {
    std::vector<std::string> out;
    out.reserve(m_TagCountMap.size());
    for (const auto& [tag, count] : m_TagCountMap) out.push_back(tag);
    return out;
}

bool TagController::Contains(const std::string& tag) const { return m_TagCountMap.count(tag) != 0; }

bool TagController::ContainsAll(const std::vector<std::string>& list) const {
    for (const auto& t : list)
        if (!Contains(t)) return false;
    return true;
}

bool TagController::ContainsAny(const std::vector<std::string>& list) const {
    for (const auto& t : list)
        if (Contains(t)) return true;
    return false;
}

bool TagController::SatisfiesRequirements(const std::vector<std::string>& present,
                                          const std::vector<std::string>& absent) const {
    return ContainsAll(present) && !ContainsAny(absent);
}

void TagController::AddTag(const std::string& tag) {
    auto it = m_TagCountMap.find(tag);
    if (it != m_TagCountMap.end()) {
        ++it->second;
        return;
    }
    m_TagCountMap.emplace(tag, 1);
    tagAdded.Invoke(tag);
}

// After two adds of "metal", the first removal leaves a count of 1 and stays silent; the second
// erases the entry and then raises tagRemoved, so handlers already find the tag absent.
void TagController::RemoveTag(const std::string& tag) {
    auto it = m_TagCountMap.find(tag);
    if (it == m_TagCountMap.end()) {
        engine::Log::Warning("Attempting to remove a tag that does not exist!");
        return;
    }
    if (--it->second == 0) {
        m_TagCountMap.erase(it);
        tagRemoved.Invoke(tag);
    }
}

int TagController::CountOf(const std::string& tag) const {
    auto it = m_TagCountMap.find(tag);
    return it == m_TagCountMap.end() ? 0 : it->second;
}

// Goes through AddTag, so listeners subscribed before start hear of the default tags too.
void TagController::Start() {
    for (const auto& t : defaultTags) AddTag(t);
}

} // namespace game
