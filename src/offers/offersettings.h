#pragma once
// The offers window's settings as the client sends them.
#include <QString>

namespace tavrex {

class TOrbalinkConnector;

struct OfferSettings {
    bool doctorContracted = false;
    bool calculatePrice = true;
    bool everyPackNumberEditable = true;
    bool pharmacyInfoButton = true;
    bool harmonizeProductNames = false;
    QString regstartnode;
    bool showprintintop = false;
    bool classicgrid = false;
    QString storedreservation;
    QString storedorder;

    static OfferSettings read(const TOrbalinkConnector &connector);
};

} // namespace tavrex
