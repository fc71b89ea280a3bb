#pragma once

#include "base_tab.h"

#include <QList>
#include <QVariant>

class QGroupBox;
class QImage;

namespace qvr::data {
class DataSource;
class Field;
class Query;
} // namespace qvr::data

namespace qvr::widgets {
class DBCheckComboBox;
class DBComboBox;
class DBDateEdit;
class DBImage;
class DBLookupComboBox;
class DBTextEdit;
} // namespace qvr::widgets

namespace qvr {

// Tab "基本资料" of the candidate editor: the candidate's personal data, native place and
// place of birth, title, disciplines, earlier nominations and the identity photo.
class CandidateInfoTab : public BaseTab {
    Q_OBJECT
public:
    explicit CandidateInfoTab(QWidget* parent = nullptr);
    ~CandidateInfoTab() override;
    void setUp(const std::vector<data::DataSet*>& dataSets) override;

    // Field change handlers on the candidate row.
    void OnPretentDepChange(data::Field& field);
    void OnSubject1Change(data::Field& field);
    void OnSubject2Change(data::Field& field);
    void OnNativePlaceCountryChange(data::Field& field);
    void OnBornPlaceCountryChange(data::Field& field);

    // The district editors refill their lists from the province when they get the focus.
    void CBNativePlaceAreaEnter();
    void CBBornPlaceAreaEnter();

    // Asks for a JPEG file and keeps it, at most 320 pixels wide, as the candidate's photo.
    void IPhotoDblClick();

    // Stored history text <-> ticks of the check-list's items; shared by both lists.
    void CCBEqvrPropertiesEditValueToStates(const widgets::DBCheckComboBox& sender, const QVariant& value,
                                            QList<bool>& states) const;
    QVariant CCBEqvrPropertiesStatesToEditValue(const widgets::DBCheckComboBox& sender,
                                                const QList<bool>& states) const;

    data::DataSource* DSCandidate;
    data::DataSource* DSExtraInfo;
    data::Query* QuerySubject1;
    data::Query* QuerySubject2;
    data::Query* QuerySubject3;
    data::DataSource* DSSubject1;
    data::DataSource* DSSubject2;
    data::DataSource* DSSubject3;

    widgets::DBComboBox* CBGender;
    widgets::DBDateEdit* DEBirthday;
    widgets::DBLookupComboBox* LCBNation;
    widgets::DBComboBox* CBIdType;
    widgets::DBTextEdit* TEIdNumber;
    QGroupBox* GroupNativePlace;
    widgets::DBLookupComboBox* LCBNativePlaceCountry;
    widgets::DBLookupComboBox* LCBNativePlaceProvince;
    widgets::DBComboBox* CBNativePlaceArea;
    QGroupBox* GroupBornPlace;
    widgets::DBLookupComboBox* LCBBornPlaceCountry;
    widgets::DBLookupComboBox* LCBBornPlaceProvince;
    widgets::DBComboBox* CBBornPlaceArea;
    widgets::DBLookupComboBox* LCBProfTitle;
    widgets::DBImage* IPhoto;
    QGroupBox* GroupSpeciality;
    widgets::DBLookupComboBox* LCBSubject1;
    widgets::DBLookupComboBox* LCBSubject2;
    widgets::DBLookupComboBox* LCBSubject3;
    widgets::DBTextEdit* TESpeciality;
    QGroupBox* GroupHistory;
    widgets::DBCheckComboBox* CCBEqvr;
    widgets::DBCheckComboBox* CCBEtvn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enablePlaceEditors();
    void clearPlace(const char* provinceField, const char* districtField);
    void fillDistricts(widgets::DBComboBox* box, const char* provinceField);
    void fillHistoryItems(widgets::DBCheckComboBox* box, const QString& sql);
    void followCandidate(data::Field* field);
    void storePhoto(const QImage& picture);
};

} // namespace qvr
