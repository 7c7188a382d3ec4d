/*
 * Keeps one program-wide table of template builders, filled through Register and looked up by
 * name.
 */
#include <map>

#include "engine/core/scene.h"

namespace engine {

namespace {
// Builders by name, registered once at start-up by content.
std::map<std::string, TemplateBuilder>& TemplateTable() {
    // Built on first use, so registering from another file's static initialiser works too.
    static std::map<std::string, TemplateBuilder> table;
    return table;
}
}  // namespace

void Templates::Register(const std::string& name, TemplateBuilder builder) {
    // A repeated name replaces the earlier builder.
    TemplateTable()[name] = std::move(builder);
}
bool Templates::Has(const std::string& name) { return TemplateTable().count(name) != 0; }
const TemplateBuilder* Templates::Find(const std::string& name) {
    auto it = TemplateTable().find(name);
    // The pointer stays valid as other names are added, since map nodes do not move.
    return it == TemplateTable().end() ? nullptr : &it->second;
}
std::vector<std::string> Templates::Names() {
    std::vector<std::string> out;
    for (auto& [k, v] : TemplateTable()) out.push_back(k);
    return out;
}

}  // namespace engine
