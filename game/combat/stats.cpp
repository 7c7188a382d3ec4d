/*
 * Builds a character's stats from its database and keeps their numbers within bounds.
 * StatController creates the stats at start, files them under names compared without regard to
 * case, and computes them only once all exist, so a valueChanged handler can already look up the
 * others. A plain stat folds its modifiers into one value; the health stat uses that value as a
 * ceiling and moves a separate current value beneath it through ApplyModifier. Change events are
 * raised after the field is updated.
 */
#include "game/combat/stats.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/combat/tag_controller.h"

namespace game {
namespace {
constexpr std::int64_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();

// Both operands of a step fit in 32 bits, so the 64-bit sum or product is exact; clamping after
// each step keeps a long chain of multiplications from overflowing.
std::int64_t Saturate32(std::int64_t v) { return std::clamp(v, kMin32, kMax32); }

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}
} // namespace

// ---- Stat

Stat::Stat(std::shared_ptr<const StatDefinition> definition, StatController* controller)
    : m_Definition(std::move(definition)), m_Controller(controller) {}

void Stat::Initialize() { CalculateValue(); }

// Starts afresh from the base value, so repeated calls do not stack modifiers. With base 100,
// modifiers x2 and +20 and a maximum of 200, sorting puts +20 first: 120, then 240, cut to 200.
void Stat::CalculateValue() {
    std::int64_t value = baseValue();
    // Stable: modifiers of one type keep the order they came in, whatever the C++ library.
    std::stable_sort(m_Modifiers.begin(), m_Modifiers.end(),
                     [](const StatModifier& a, const StatModifier& b) { return a.type() < b.type(); });
    for (const StatModifier& m : m_Modifiers) {
        switch (m.type()) {
        case ModifierOperationType::Additive: value = Saturate32(value + m.magnitude()); break;
        case ModifierOperationType::Multiplicative: value = Saturate32(value * m.magnitude()); break;
        case ModifierOperationType::Override: break;
        }
    }
    const std::int64_t max = m_Definition->maxValue();
    const auto result = static_cast<std::int32_t>((max < 0 || value < max) ? value : max);
    // m_Value starts at 0, so a stat whose first result is 0 raises no event.
    if (result != m_Value) {
        m_Value = result;
        valueChanged.Invoke();
    }
}

// ---- Health

Health::Health(std::shared_ptr<const StatDefinition> definition, StatController* controller, TagController* tags)
    : Stat(std::move(definition), controller), m_TagController(tags) {}

// The refill copies the new maximum and must follow the calculation. A valueChanged handler called
// from within the calculation still sees the old current value.
void Health::Initialize() {
    CalculateValue();
    m_CurrentValue = m_Value;
}

// With a maximum of 100 and a current value of 30, an additive -50 gives -20 and ends at 0, while
// a multiplicative 4 gives 120 and ends at 100.
void Health::ApplyModifier(const StatModifier& modifier) {
    const std::int64_t c = m_CurrentValue;
    const std::int64_t m = modifier.magnitude();
    std::int64_t candidate = c;
    switch (modifier.type()) {
    case ModifierOperationType::Additive: candidate = c + m; break;
    case ModifierOperationType::Multiplicative: candidate = c * m; break;
    case ModifierOperationType::Override: candidate = m; break;
    default: break;
    }
    if (candidate < 0) candidate = 0;
    else if (candidate > m_Value) candidate = m_Value;
    // If the maximum itself is negative, the clamp above leaves a negative candidate; this floor
    // still yields 0.
    const auto clamped = static_cast<std::int32_t>(std::max<std::int64_t>(candidate, 0));
    if (clamped != m_CurrentValue) {
        m_CurrentValue = clamped;
        currentValueChanged.Invoke();
    }
    // Raised even when the value did not move, such as healing at full health, and last, so
    // handlers read the final value.
    appliedModifier.Invoke(modifier);
}

// ---- StatController

bool StatController::CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
    });
}

Stat* StatController::GetStat(const std::string& name) const {
    auto it = m_Stats.find(name);
    return it == m_Stats.end() ? nullptr : it->second.get();
}

// Must precede Initialize, which hands this handle to the health stat.
void StatController::Awake() { m_TagController = GetComponent<TagController>(); }

void StatController::Start() {
    if (!m_IsInitialized) Initialize();
}

void StatController::OnDestroy() { willUninitialize.Invoke(); }

void StatController::Initialize() {
    if (!m_StatDatabase) {
        engine::Log::Error("m_StatDatabase == null");
        return;
    }
    for (const auto& def : m_StatDatabase->stats) {
        if (!def) continue;
        std::unique_ptr<Stat> stat;
        if (EqualsIgnoreCase(def->statName(), "Health"))
            stat = std::make_unique<Health>(def, this, m_TagController.get());
        else
            stat = std::make_unique<Stat>(def, this);
        if (m_Stats.count(def->statName())) {
            // A second name equal ignoring case: initialisation stops here, the controller stays
            // uninitialised and nothing is announced.
            engine::Log::Error(name() + ": An item with the same key has already been added. Key: " + def->statName());
            return;
        }
        // The map takes ownership and sorts by name; the raw pointer stays valid after the move
        // and lets order_ keep the database order.
        Stat* raw = stat.get();
        m_Stats.emplace(def->statName(), std::move(stat));
        order_.push_back(raw);
    }
    for (Stat* s : order_) s->Initialize();
    m_IsInitialized = true;
    initialized.Invoke();
}

} // namespace game
