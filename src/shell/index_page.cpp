/*
 * Builds the home page from two labels: a plain-text summary of the installation's settings and
 * candidate count, read through the shared data module's connection, and a rich-text row of links
 * to the main actions. setUp runs the base set-up and then fills both labels; showSummary may be
 * called again later to refresh them. A clicked link carries a page ID, which followLink hands to
 * the program's navigator.
 */
#include "index_page.h"

#include "navigator.h"
#include "page_registry.h"
#include "role_rule.h"

#include "data/data_module.h"
#include "data/engine/connection.h"
#include "data/live_candidates.h"
#include "widgets/message_box.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qvr {

namespace {

// The actions a working day starts from, in the order they are usually needed.
const char* const kMainActions[] = {"候选人列表", "新增候选人", "打印提名书", "打印候选人名单", "数据存盘", "数据读取"};

QString settingText(const char* key)
{
    // Callers convert this text with toInt, which turns an empty or non-numeric value into 0.
    return data::DataModule::shared().setting(QString::fromUtf8(key));
}

} // namespace

IndexPage::IndexPage(QWidget* parent) : BasePage(parent), m_summary(new QLabel(this)), m_links(new QLabel(this))
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->setSpacing(16);
    m_summary->setObjectName(QStringLiteral("summaryLabel"));
    m_summary->setTextFormat(Qt::PlainText);
    m_links->setObjectName(QStringLiteral("linksLabel"));
    m_links->setTextFormat(Qt::RichText);
    m_links->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The link's href is the registered page ID, and opening it runs inside widgets::runGuarded,
    // as the shell's other user actions do.
    connect(m_links, &QLabel::linkActivated, this,
            [this](const QString& pageId) { widgets::runGuarded([&] { followLink(pageId); }); });
    layout->addWidget(m_summary);
    layout->addWidget(m_links);
    layout->addStretch();
}

void IndexPage::setUp()
{
    BasePage::setUp();
    showSummary();
}

void IndexPage::showSummary()
{
    // Without a data module or an open connection, only the summary changes and the links label
    // keeps its previous text.
    if (!data::DataModule::exists() || !data::DataModule::shared().connection()) {
        m_summary->setText(QStringLiteral("数据库没有打开。"));
        return;
    }
    data::Connection& db = *data::DataModule::shared().connection();
    QStringList lines;
    lines << QStringLiteral("提名年度：%1").arg(settingText("提名年份"));
    const QString channel = settingText("遴选部门类别ID");
    // A channel ID that matches no row gives an empty name, and the line is left out.
    const QString channelName = db.scalar(QStringLiteral("SELECT 名称 FROM 字典提名渠道 WHERE ID = :id"),
                                          {{QStringLiteral("id"), channel.toInt()}})
                                    .toString();
    if (!channelName.isEmpty())
        lines << QStringLiteral("提名途径：%1").arg(channelName);
    // The unit name is shown only when the flag is "1" and the name is filled in; otherwise the
    // department looked up by ID is shown, again only if a row is found.
    if (settingText("是否提名单位") == QLatin1String("1") && !settingText("提名单位名称").isEmpty()) {
        lines << QStringLiteral("提名单位：%1").arg(settingText("提名单位名称"));
    } else {
        const QString department = db.scalar(QStringLiteral("SELECT 名称 FROM 字典省市部委 WHERE ID = :id"),
                                             {{QStringLiteral("id"), settingText("遴选部门ID").toInt()}})
                                       .toString();
        if (!department.isEmpty())
            lines << QStringLiteral("遴选部门：%1").arg(department);
    }
    const qlonglong candidates
        = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人 WHERE ") + data::kLiveCandidate).toLongLong();
    lines << QStringLiteral("候选人：%1 人").arg(candidates);
    m_summary->setText(lines.join(QLatin1Char('\n')));

    QStringList links;
    // Links keep kMainActions' order; an ID that is not registered, or whose usage the role rule
    // disables, gets no link. IDs and names are HTML-escaped because the label renders rich text.
    for (const char* id : kMainActions) {
        const PageInfo* info = findPageInfo(QString::fromUtf8(id));
        if (info && navigationItemEnabled(info->usage))
            links << QStringLiteral("<a href=\"%1\">%2</a>").arg(info->id.toHtmlEscaped(), info->name.toHtmlEscaped());
    }
    m_links->setText(links.join(QStringLiteral("&nbsp;&nbsp;&nbsp;")));
}

QStringList IndexPage::summaryLines() const
{
    // Splitting on newline undoes the join in showSummary; the database-closed message gives a
    // single line.
    return m_summary->text().split(QLatin1Char('\n'));
}

void IndexPage::followLink(const QString& pageId)
{
    // With no navigator set, the click does nothing; false replaces the current tab's page, which
    // may refuse through canClose.
    if (Navigator* window = navigator())
        window->showPage(pageId, false);
}

} // namespace qvr
