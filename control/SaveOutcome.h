#pragma once

#include <QString>

namespace varnex::control {

// What saving a person's edit came to: written; nothing to write, the file saying so already; or
// failed, with the reason as the failure report words it.
struct SaveOutcome
{
    enum class Result { Saved, NothingToSave, Failed };

    Result result = Result::NothingToSave;
    QString reason;

    static SaveOutcome Saved() { return {Result::Saved, {}}; }
    static SaveOutcome NothingToSave() { return {Result::NothingToSave, {}}; }
    static SaveOutcome Failed(QString reason) { return {Result::Failed, std::move(reason)}; }
    bool IsFailed() const { return result == Result::Failed; }
};

} // namespace varnex::control
