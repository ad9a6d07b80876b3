#pragma once
// The game's own store of small settings that must survive restarts: integer
// and string preferences, kept in memory and written as one JSON file in the
// writable data folder when Save() is called. Main thread only.
#include <cstdint>
#include <map>
#include <string>

class PrefsHelper final {
public:
    struct PrefsData {
        // Two separate name spaces: one key may exist in both.
        std::map<std::string, int32_t, std::less<>> IntPrefs;
        std::map<std::string, std::string, std::less<>> StrPrefs;
        bool operator==(const PrefsData&) const = default;
    };

    // Neither getter stores the default.
    static int32_t GetInt(const std::string& key, int32_t defaultValue);
    static void SetInt(const std::string& key, int32_t value);
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    static void SetString(const std::string& key, const std::string& value);

    // Replaces the store with the file's content. A missing file (or JSON null)
    // keeps the store; a damaged or unreadable file empties it with one error line.
    static void Load();
    // Writes the store crash-safely. On failure: one error line, false, the
    // store and the old file unchanged.
    static bool Save();

    // Writable data folder + "preferences".
    static std::string FilePath();
    static const PrefsData& Data() { return data_; }

    // The store as written to the file: indented JSON, "IntPrefs" then "StrPrefs".
    static std::string Serialize(const PrefsData& data);

    // Empties the store (tests).
    static void Clear() { data_ = PrefsData(); }

private:
    static inline PrefsData data_;
};
