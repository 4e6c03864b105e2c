/*
 * Fills OfferSettings from the connector in one pass, using the same defaults as the struct's
 * initialisers. Appearance keys carry the "Appearance\\" prefix and the others do not.
 * "Storedorder" starts with a capital, unlike "storedreservation".
 */
#include "offers/offersettings.h"

#include "offers/orbalinkconnector.h"

namespace tavrex {

OfferSettings OfferSettings::read(const TOrbalinkConnector &c)
{
    OfferSettings s;
    s.doctorContracted = c.getBoolSetting(QStringLiteral("doctorContracted"), false);
    s.calculatePrice = c.getBoolSetting(QStringLiteral("Appearance\\calculatePrice"), true);
    s.everyPackNumberEditable = c.getBoolSetting(QStringLiteral("Appearance\\everyPackNumberEditable"), true);
    s.pharmacyInfoButton = c.getBoolSetting(QStringLiteral("Appearance\\pharmacyInfoButton"), true);
    s.harmonizeProductNames = c.getBoolSetting(QStringLiteral("Appearance\\harmonizeProductNames"), false);
    s.regstartnode = c.getSetting(QStringLiteral("Appearance\\regstartnode"), QString());
    s.showprintintop = c.getBoolSetting(QStringLiteral("Appearance\\showprintintop"), false);
    s.classicgrid = c.getBoolSetting(QStringLiteral("Appearance\\classicgrid"), false);
    s.storedreservation = c.getSetting(QStringLiteral("storedreservation"), QString());
    s.storedorder = c.getSetting(QStringLiteral("Storedorder"), QString());
    return s;
}

} // namespace tavrex
