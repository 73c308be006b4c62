#include "control/PlaceKeeper.h"

namespace varnex::control {

PlaceKeeper::PlaceKeeper(engine::DataFiles files, QObject* parent)
    : QObject(parent)
    , m_files(std::move(files))
{
}

std::optional<engine::WindowPlace> PlaceKeeper::Load() const
{
    try {
        return m_files.LoadWindowPlace();
    } catch (const std::exception&) {
        return std::nullopt; // a place that cannot be read is no place: the ticker centres
    }
}

void PlaceKeeper::Save(const engine::WindowPlace& place)
{
    if (m_written == place)
        return;
    try {
        m_files.SaveWindowPlace(place);
        m_written = place;
    } catch (const std::exception& e) {
        emit ErrorReported(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace varnex::control
