#pragma once
// A character's data-driven stats: definitions from an authored database, computed values with
// modifiers, and the health stat whose current value damage and healing change.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/combat/idamage.h"

namespace game {

class StatController;
class TagController;

// An authored stat: name, base value and an optional upper bound (negative: none).
class StatDefinition {
public:
    StatDefinition() = default;
    StatDefinition(std::string name, std::int32_t baseValue, std::int32_t maxValue = -1)
        : m_StatName(std::move(name)), m_BaseValue(baseValue), m_MaxValue(maxValue) {}
    const std::string& statName() const { return m_StatName; }
    std::int32_t baseValue() const { return m_BaseValue; }
    std::int32_t maxValue() const { return m_MaxValue; }

private:
    std::string m_StatName;
    std::int32_t m_BaseValue = 0;
    std::int32_t m_MaxValue = -1;
};

// The whole stat configuration of a character; list order is creation order.
struct StatDatabase {
    std::vector<std::shared_ptr<const StatDefinition>> stats;
};

enum class ModifierOperationType : std::int32_t { Additive = 0, Multiplicative = 1, Override = 2 };

// One change of a stat. Damage is a negative magnitude, healing a positive one.
class StatModifier {
public:
    StatModifier() = default;
    StatModifier(std::int32_t magnitude, ModifierOperationType type, engine::Handle<engine::Object> source = {})
        : source_(std::move(source)), magnitude_(magnitude), type_(type) {}
    virtual ~StatModifier() = default;

    engine::Object* source() const { return source_.get(); }
    void SetSource(engine::Handle<engine::Object> s) { source_ = std::move(s); }
    std::int32_t magnitude() const { return magnitude_; }
    void SetMagnitude(std::int32_t m) { magnitude_ = m; }
    ModifierOperationType type() const { return type_; }
    void SetType(ModifierOperationType t) { type_ = t; }
    // The magnitude as a decimal integer, e.g. "-10".
    std::string ToString() const { return std::to_string(magnitude_); }

private:
    engine::Handle<engine::Object> source_;
    std::int32_t magnitude_ = 0;
    ModifierOperationType type_ = ModifierOperationType::Additive;
};

// A health change; the one implementation of the damage event.
class HealthModifier : public StatModifier, public IDamage {
public:
    HealthModifier() = default;
    HealthModifier(std::int32_t magnitude, ModifierOperationType type, engine::Handle<engine::Object> source,
                   bool isCriticalHit, engine::Handle<engine::GameObject> instigator)
        : StatModifier(magnitude, type, std::move(source)),
          isCriticalHit_(isCriticalHit),
          instigator_(std::move(instigator)) {}

    bool isCriticalHit() const override { return isCriticalHit_; }
    void SetIsCriticalHit(bool v) { isCriticalHit_ = v; }
    std::int32_t magnitude() const override { return StatModifier::magnitude(); }
    engine::GameObject* instigator() const override { return instigator_.get(); }
    void SetInstigator(engine::Handle<engine::GameObject> g) { instigator_ = std::move(g); }
    engine::Object* source() const override { return StatModifier::source(); }

private:
    bool isCriticalHit_ = false;
    engine::Handle<engine::GameObject> instigator_;
};

// A computed stat. Its value changes only through Initialize().
class Stat {
public:
    Stat(std::shared_ptr<const StatDefinition> definition, StatController* controller);
    virtual ~Stat() = default;

    const StatDefinition& definition() const { return *m_Definition; }
    std::int32_t value() const { return m_Value; }
    virtual std::int32_t baseValue() const { return m_Definition->baseValue(); }
    // Persistent modifiers, applied in Initialize (additive before multiplicative; override skipped).
    std::vector<StatModifier>& modifiers() { return m_Modifiers; }
    virtual void Initialize();

    engine::Event<> valueChanged;

protected:
    void CalculateValue();

    std::shared_ptr<const StatDefinition> m_Definition;
    StatController* m_Controller;
    std::int32_t m_Value = 0;
    std::vector<StatModifier> m_Modifiers;
};

// The health stat: its value is the maximum; the current value lies within 0..value.
class Health : public Stat {
public:
    Health(std::shared_ptr<const StatDefinition> definition, StatController* controller, TagController* tagController);

    std::int32_t currentValue() const { return m_CurrentValue; }
    // Computes the maximum and refills the current value (no event for the refill).
    void Initialize() override;
    // The only way the current value changes: the candidate is computed in 64 bits and clamped to
    // 0..value, so no magnitude can wrap around.
    void ApplyModifier(const StatModifier& modifier);

    engine::Event<> currentValueChanged;
    engine::Event<const StatModifier&> appliedModifier;

private:
    std::int32_t m_CurrentValue = 0;
    engine::Handle<TagController> m_TagController;
};

// Builds a character's stats from its database at start. Keys compare ignoring ASCII case.
class StatController : public engine::Component {
public:
    struct CaseInsensitiveLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using StatMap = std::map<std::string, std::unique_ptr<Stat>, CaseInsensitiveLess>;

    void SetStatDatabase(std::shared_ptr<const StatDatabase> db) { m_StatDatabase = std::move(db); }
    const StatDatabase* statDatabase() const { return m_StatDatabase.get(); }

    const StatMap& stats() const { return m_Stats; }
    // The stat with this name (any case), or nullptr.
    Stat* GetStat(const std::string& name) const;
    bool isInitialized() const { return m_IsInitialized; }

    engine::Event<> initialized;
    engine::Event<> willUninitialize;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

protected:
    void Initialize();

private:
    std::shared_ptr<const StatDatabase> m_StatDatabase;
    StatMap m_Stats;
    std::vector<Stat*> order_;  // insertion order, for initialisation
    bool m_IsInitialized = false;
    engine::Handle<TagController> m_TagController;
};

} // namespace game
