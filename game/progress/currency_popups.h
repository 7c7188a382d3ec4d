#pragma once
// The pop-ups that show the progress record's currency changes. The coin-reward panel offers them;
// the record reaches them through its host (progress_host.h) and skips them when there are none.
namespace game {

class ICurrencyPopups {
public:
    virtual ~ICurrencyPopups() = default;
    virtual void ShowCoinPopup(int amount) = 0;
    virtual void ShowGemPopup(int amount) = 0;
    virtual void ShowSpentCoinPopup(int amount) = 0;
};

}  // namespace game
