#pragma once

#include "engine/DataFiles.h"

#include <QObject>
#include <QString>

#include <optional>

namespace varnex::control {

// The ticker's remembered place, in "place.txt".
class PlaceKeeper : public QObject
{
    Q_OBJECT
public:
    explicit PlaceKeeper(engine::DataFiles files, QObject* parent = nullptr);

    // The place last written; nothing when there is none or it cannot be read.
    std::optional<engine::WindowPlace> Load() const;
    // Written atomically; a failure is reported. The same place again is not written again.
    void Save(const engine::WindowPlace& place);

signals:
    void ErrorReported(const QString& message);

private:
    engine::DataFiles m_files;
    std::optional<engine::WindowPlace> m_written;
};

} // namespace varnex::control
