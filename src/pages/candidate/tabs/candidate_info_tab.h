#pragma once

#include "base_tab.h"

#include <QList>
#include <QVariant>
#include <array>

class QImage;

namespace qvr::data {
class DataSource;
class Field;
class Query;
} // namespace qvr::data

namespace qvr::widgets {
class DBCheckComboBox;
class DBComboBox;
class DBImage;
class DBLookupComboBox;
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

    // Asks for a JPEG file and keeps it, at most 320 pixels wide, as the candidate's photo.
    void choosePhoto();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A change of the level above clears the discipline of `level` (0 first, 2 third).
    void clearDiscipline(data::Field& changed, int level);
    // Province and district only exist in the home country.
    void applyNativeCountry(data::Field& country);
    void applyBirthCountry(data::Field& country);
    void enablePlaceEditors();
    void clearPlace(const char* provinceField, const char* districtField);
    // The district editors refill their lists from the province when they get the focus.
    void fillDistricts(widgets::DBComboBox* box, const char* provinceField);
    void fillHistoryItems(widgets::DBCheckComboBox* box, const QString& sql);
    // Stored history text <-> ticks of the check-list's items; shared by both lists.
    void ticksFromHistory(const widgets::DBCheckComboBox& box, const QVariant& value, QList<bool>& states) const;
    QVariant historyFromTicks(const widgets::DBCheckComboBox& box, const QList<bool>& states) const;
    void followCandidate(data::Field* field);
    void storePhoto(const QImage& picture);

    data::DataSource* m_candidateSource;
    data::DataSource* m_extraInfoSource;
    // First, second and third level.
    std::array<data::Query*, 3> m_disciplineQueries;

    widgets::DBLookupComboBox* m_nativeProvinceList;
    widgets::DBComboBox* m_nativeDistrictBox;
    widgets::DBLookupComboBox* m_birthProvinceList;
    widgets::DBComboBox* m_birthDistrictBox;
    widgets::DBImage* m_photoImage;
    widgets::DBCheckComboBox* m_qelmarHistoryBox;
    widgets::DBCheckComboBox* m_tesvonHistoryBox;
};

} // namespace qvr
