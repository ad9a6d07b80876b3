#pragma once
// A clean engine for every test, and a component that records its life cycle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "support/engine_fixture.h"

namespace engine_test {

class EngineTest : public testing_support::EngineTest {
protected:
    // Outlives the objects: the root cleared in TearDown still reaches recorders.
    std::vector<std::string> j;
};

// Appends "<name>.<Event>" to a shared journal.
class Recorder : public engine::Component {
public:
    Recorder(std::vector<std::string>* journal, std::string name, bool updates = true)
        : journal_(journal), name_(std::move(name)), updates_(updates) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override {
        if (updates_) Note("FixedUpdate");
    }
    void Update() override {
        if (updates_) Note("Update");
    }
    void LateUpdate() override {
        if (updates_) Note("LateUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* what) { journal_->push_back(name_ + "." + what); }
    std::vector<std::string>* journal_;
    std::string name_;
    bool updates_;
};

}  // namespace engine_test
