#pragma once
// The game's own store of small settings that must survive restarts: integer
// and string preferences, kept in memory and written as one JSON file in the
// writable data folder when Save() is called. Any thread may use it (the
// update records its version from a worker); Data() is for the main thread
// while no other uses the store.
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

    // Save with the write on a worker thread: the store's text is taken now.
    // Writes land in the order their texts were taken (one that comes after a
    // newer one's write is dropped: the newer holds all it said). Load and
    // WaitForSaves wait for them; so does the end of the process.
    static void SaveInBackground();
    static void WaitForSaves();

    // Writable data folder + "preferences".
    static std::string FilePath();
    static const PrefsData& Data() { return data_; }

    // The store as written to the file: indented JSON, "IntPrefs" then "StrPrefs".
    static std::string Serialize(const PrefsData& data);
    // The store's text as Save would write it, with one integer set: a file
    // prepared now and renamed into place later (the update's install). Any thread.
    static std::string TextWithInt(const std::string& key, int32_t value);

    // Empties the store (tests).
    static void Clear();

private:
    // The store's text for a write, numbered in the order taken; logs the save.
    static std::string TakeText(uint64_t& sequence);
    static bool WriteText(const std::string& path, const std::string& text, uint64_t sequence);

    static inline PrefsData data_;
};
