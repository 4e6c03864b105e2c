#pragma once
// What the offers window TfrmOrbalink does, without its controls: the
// connector and the receiving socket, the offer table and the grid built
// from it, the quantity stores, settings, host hooks and every command. The
// window draws the grid and turns clicks into calls here; tests drive it
// directly with the stand-in client.
#include "core/copydata.h"
#include "offers/offergrid.h"
#include "offers/offersettings.h"
#include "offers/offertable.h"
#include "offers/orbalinkconnector.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QStringList>

#include <functional>

namespace tavrex {

// The host program's hooks; each may be left empty.
struct OrbalinkHooks {
    std::function<void(const QString &text)> log;
    std::function<void(const QString &summary)> procofferdatasavailable;
    std::function<QString()> procGetPrescriptionTTT;
    std::function<void(const QStringList &codes, const QStringList &names, bool show, const QString &text,
                       const QStringList &packSizes)>
        ProcShowTherapyDanders;
    std::function<void(const QString &tttCode, QString &name, QString &packSize)> ProcNegotiateProductNamesTTT;
    std::function<void(const QString &patientId, bool contracted)> procPatientContracted;
    std::function<bool()> procIsContractedPatient;
    std::function<bool(const QString &schemaName, const QString &oldCode, const QString &newCode)>
        procReplacePrescribedProduct;
    std::function<bool(const QString &schemaName, const QString &code, double quantity)> procSetPrescribedQuantity;
};

// What the session needs from the window: the question dialog and the
// system's handlers. Tests supply their own.
struct OrbalinkUi {
    // Creates the question dialog, calls beforeShow with its handle, shows it
    // and returns true for "Igen".
    std::function<bool(const QString &question, const std::function<void(const QString &handle)> &beforeShow)> ask;
    // The handle of a question dialog created for the purpose and not shown.
    std::function<QString()> hiddenDialogHandle;
    std::function<void(const QString &url)> openUrl;
    std::function<void(const QString &text)> showError;
};

struct OrbalinkWarning {
    bool visible = false;
    QString caption;
    QString text;
    int tag = 0;
};

class OrbalinkSession : public QObject
{
    Q_OBJECT
public:
    enum class Panel { pleaseWait, offers };

    struct Options {
        // Where the client listens; empty for its usual socket.
        QString clientServerName;
        // This window's receiving socket; empty for one named after the process.
        QString receiverName;
    };

    explicit OrbalinkSession(const Options &options = Options(), QObject *parent = nullptr);
    ~OrbalinkSession() override;

    TOrbalinkConnector &connector() { return m_connector; }
    const OfferTable &offerTable() const { return m_table; }
    const OfferGrid &grid() const { return m_grid; }
    const OfferSettings &settings() const { return m_settings; }
    Panel panel() const { return m_panel; }
    const OrbalinkWarning &warning() const { return m_warning; }
    QString receiverName() const { return m_receiver.serverName(); }

    OrbalinkHooks hooks;
    OrbalinkUi ui;

    // Creation: receiving handle, "getSettings=", a fresh state, the please-wait panel.
    void create();
    void setLoginDefaults(const QString &clientSoftwareId, const QString &doctorFullName,
                          const QString &doctorStampNumber, const QString &userName, const QString &password,
                          const QString &zip, const QString &county, const QString &township,
                          const QString &district, const QString &streetAndOther);
    // "newPatient=" and a call for offers of one pack (amount 1, title "ALT").
    void newRequest(const QString &tttCode);
    void shown();
    // On destroy: the stored pharmacies go back to the client.
    void destroyed();
    // The main window closes: "closeClient=".
    void closeClient();

    // One message of the client.
    void handleMessage(const QString &text);

    void showPleaseWait();
    void RefreshCallForOffers_byLocalData();
    void reDrawOfferGrid(bool rebuildButtons);
    void eraseGrid();
    void calculateSum();
    void LoadOrderedQuantity();

    // Quantities: the editor of an offer cell and the amount editor of a row.
    bool hasQuantityEditor(int row, int col) const;
    int quantity(int row, int col) const;
    bool quantityEditorVisible(int row, int col) const;
    void embedSpinChange(int row, int col, int value);
    int amount(int row) const { return m_grid.amounts().value(row); }
    void amountChanged(int row, int value);

    // Selection.
    void selectRow(int row);
    QString selectedProduct() const { return m_selectedProduct; }
    int selectedRow() const { return m_selectedRow; }

    // Toolbar.
    void showSettingsForm();
    void showFindPharmacy();
    void showSpc();
    void showTherapyDangers(bool show);
    void openHelp();
    void openMoreInformation();
    void openContractDocument();

    // Pharmacy header buttons (by the pharmacy's column).
    void pharmacyInfo(int col);
    void reserve(int col);
    void deliver(int col);
    void printOrders(int col);
    void invite(int col);
    // The "+" marker of a product row.
    void showAnotherProducts(int row);

    // Menus.
    void offersFromAllPharmacies();
    void whereToBuy();
    void addFavourite();
    void deleteFavourite();
    void favouriteClicked(const QString &caption);
    void anotherProduct();
    QStringList favourites() const { return m_favourites; }
    void refillFavourites();
    bool deleteFavouriteVisible() const;
    bool offersFromAllVisible() const;
    // Writes the stores into the program folder (debug item of the grid menu).
    void saveStores() const;

    // Consent question; true when the patient has signed.
    bool askConsent();
    void showWarning(const QString &caption, const QString &text, int tag);
    void closeWarning();
    void warningButton();

    // Sends "disableOfferedProduct=" for offered products ordered nowhere.
    void storeProducts();

    // Order list of the pharmacy in a column.
    QString orderListOf(int col) const;
    QString availabilitySummary() const;
    bool shareGenericGroup(const QString &codeA, const QString &codeB) const;

    // The stores.
    QStringList lbOrderedQuantity;
    QStringList lbtttNames;
    QStringList lbOtcForPrescribe;
    QStringList lbSubstituteProductId;
    QStringList lbPrescribedByDoctor;
    QStringList lbRequestedOtc;
    QString reservationPharmacy;
    QString orderPharmacy;
    QString clientSoftwareId;
    QString doctorFullName;

signals:
    void gridChanged();
    void quantitiesChanged();
    void panelChanged();
    void warningChanged();
    void buttonsChanged();
    void favouritesChanged();

private:
    void log(const QString &text) const;
    void refuse(const QString &reason) const;
    void settingsArrived();
    void setPanel(Panel panel);
    void resetPatient();
    void shippingFormResult(const QStringList &lines);
    void statusArrived(const QString &keyword, const QString &status);
    void resetLook(HeaderButtonKind kind);
    void sendStoredPharmacies();
    void storeQuantity(const QString &pharmacyId, const QString &productId, int quantity);
    void substitute(const QString &oldCode, const QString &newCode, const QString &pharmacyId);
    void harmonizeNames();
    void resetModifiedQuantity();
    QString titleOfSelectedRow() const;
    QString pharmacyIdOf(int col) const;
    OfferSettings effectiveSettings() const;

    // Host hooks, guarded: an error counts as the hook's absent value.
    template <typename Result, typename Call>
    Result guardedHook(const char *name, Result absent, Call &&call) const;
    QString getPrescriptionTtt();
    bool isContractedPatient();
    bool setPrescribedQuantity(const QString &code, double quantity);
    bool replacePrescribedProduct(const QString &oldCode, const QString &newCode);

    TOrbalinkConnector m_connector;
    CopyDataServer m_receiver;
    OfferTable m_table;
    OfferGrid m_grid;
    OfferSettings m_settings;
    Panel m_panel = Panel::pleaseWait;
    OrbalinkWarning m_warning;
    QHash<QPair<int, int>, int> m_quantityEdits; // (row, col) -> value: lbQuantitySpinEdits
    QString m_selectedProduct;
    int m_selectedRow = -1;
    bool m_busy = false;
    bool m_substituting = false;
    int m_pendingAmount = -1;
    QStringList m_lastDangerCodes;
    QStringList m_favourites;
};

} // namespace tavrex
