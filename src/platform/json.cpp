/*
 * Turns text into a tree of Json values by letting Qt parse it and copying the result, so that no
 * Qt type remains in the tree. Parse throws when Qt fails; otherwise fromQt walks the Qt value and
 * builds the nodes through the Make functions. Each of these sets the kind and the one field that
 * belongs to it, and the other fields keep their defaults.
 */
#include "platform/json.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include "platform/text.h"

namespace platform {

namespace {

// Children are finished before their parent, so the recursion goes as deep as the document nests.
Json fromQt(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return Json::MakeBoolean(v.toBool());
    case QJsonValue::Double:
        // Integers come through double as well, so whole numbers are exact up to 2^53.
        return Json::MakeNumber(v.toDouble());
    case QJsonValue::String:
        return Json::MakeString(v.toString().toStdString());
    case QJsonValue::Array: {
        std::vector<Json> elements;
        const QJsonArray a = v.toArray();
        elements.reserve(size_t(a.size()));
        for (const auto &e : a)
            elements.push_back(fromQt(e));
        return Json::MakeArray(std::move(elements));
    }
    case QJsonValue::Object: {
        std::vector<std::pair<std::string, Json>> members;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            members.emplace_back(it.key().toStdString(), fromQt(it.value()));
        return Json::MakeObject(std::move(members));
    }
    // Null and Undefined both become a null Json.
    default:
        return Json();
    }
}

} // namespace

Json Json::Parse(std::string_view text)
{
    QJsonParseError error{};
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(text.data(), qsizetype(text.size())), &error);
    // A failed parse leaves the document null; an empty object or array does not, so {} is
    // accepted.
    if (doc.isNull())
        throw JsonException("JSON: " + error.errorString().toStdString(), error.offset);
    if (doc.isArray())
        return fromQt(QJsonValue(doc.array()));
    return fromQt(QJsonValue(doc.object()));
}

std::string Json::Text() const
{
    switch (kind_) {
    case Kind::Boolean:
        return boolean_ ? "true" : "false";
    case Kind::Number:
        return NumberText(number_);
    case Kind::String:
        return string_;
    default:
        return {};
    }
}

const Json *Json::Find(std::string_view key) const
{
    // The pointer leads into members_ and is good only while this value lives unchanged.
    for (const auto &m : members_)
        if (m.first == key)
            return &m.second;
    return nullptr;
}

Json Json::MakeBoolean(bool v)
{
    Json j;
    j.kind_ = Kind::Boolean;
    j.boolean_ = v;
    return j;
}

Json Json::MakeNumber(double v)
{
    Json j;
    j.kind_ = Kind::Number;
    j.number_ = v;
    return j;
}

Json Json::MakeString(std::string v)
{
    Json j;
    j.kind_ = Kind::String;
    j.string_ = std::move(v);
    return j;
}

Json Json::MakeArray(std::vector<Json> elements)
{
    Json j;
    j.kind_ = Kind::Array;
    j.elements_ = std::move(elements);
    return j;
}

Json Json::MakeObject(std::vector<std::pair<std::string, Json>> members)
{
    Json j;
    j.kind_ = Kind::Object;
    j.members_ = std::move(members);
    return j;
}

} // namespace platform
