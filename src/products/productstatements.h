#pragma once
// The statements of the product catalogue's pages and of its supplement
// filter. Product ids enter them quoted; component, indication-group and
// effect ids are numbers read from the database and enter as numbers.
#include <QString>

namespace tavrex::productstatements {

// The four pages of a product (QMT_ID).
QString composition(const QString &productId);
QString contraindications(const QString &productId);
QString interactions(const QString &productId);
// The effects page: its work table ETKTEMP (ind_id, COUNTATC) is dropped,
// made from the product's components, then read with the page's rows. The
// database layer keeps the work table with the connection, never in the
// database file.
QString dropEffectsTable();
QString fillEffectsTable(const QString &productId);
QString effects(const QString &productId);

// The supplement filter. A product is listed once, however many of its
// components lead to the component or effect.
QString effectTree();
QString componentList();
QString effectList(qlonglong groupId);
QString productsOfComponent(qlonglong componentId);
QString productsOfEffect(qlonglong groupId, qlonglong effectId);

} // namespace tavrex::productstatements
