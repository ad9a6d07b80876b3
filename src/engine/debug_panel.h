#pragma once
// The in-game debug panel, headless: an option page of typed entries that a
// provider fills each time the page is built, and whose values a test, a script
// or a tool can change by category and name. What the entries mean is the
// provider's; the panel only shows them and reports changes.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class DebugPanel final {
public:
    enum class Kind : int32_t { Float = 0, Double = 1, Int = 2, String = 3, Bool = 4, Function = 5 };

    struct Option {
        std::string category;
        std::string name;
        Kind kind = Kind::String;
        std::string value;  // as the panel shows it; empty for Function
        double minValue = 0, maxValue = 0, increment = 0;
        // A new value (its text, already in range) or, for Function, the press.
        // False when the provider refused the text: the shown value stays.
        std::function<bool(const std::string& value)> onChange;
    };
    using Provider = std::function<std::vector<Option>()>;

    // Who fills the option page; one provider, the last one set wins.
    static void SetOptionProvider(Provider provider);
    static bool HasOptionProvider();

    // Asks the provider for the entries anew (an empty page without one) and
    // returns how many there are.
    static int32_t BuildOptionPage();
    static const std::vector<Option>& options();
    // Null when the page holds no such entry.
    static const Option* Find(const std::string& category, const std::string& name);

    // Changes an entry as the player would: numbers are parsed and kept within
    // [minValue, maxValue] when that range is not empty, booleans are "true" or
    // "false" in any letter case. False (one error line) for an unknown entry,
    // a Function entry, text of the wrong kind or a refusal.
    static bool SetValue(const std::string& category, const std::string& name, const std::string& text);
    // Moves a number by `steps` increments (within the range); false as SetValue.
    static bool Step(const std::string& category, const std::string& name, int32_t steps);
    // Presses a Function entry; false (one error line) for anything else.
    static bool Invoke(const std::string& category, const std::string& name);
};

}  // namespace engine
