/*
 * Turns privacy JSON into the registered PrivacyText in stages: parse, convert to a record, check
 * the limits, publish. Load runs all of them on a local record and touches the shared resource
 * last. ReadText stops after the conversion, so its caller must run Validate to have the limits
 * checked. Problems are appended to the caller's error list.
 */
#include "app/PrivacyStatementLoader.h"

#include "services/PrivacyStatement.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <utility>

namespace
{
constexpr const char* kEntry = "PrivacyText";

bool ReadJson(const nlohmann::json& doc, const std::string& file, PrivacyText& out, ContentErrors& errors)
{
    if (!doc.is_object())
    {
        errors.push_back(
            {file, kEntry, "", "expected an object with a title and paragraphs, found " + JsonTypeName(doc)});
        return false;
    }
    // The list may already hold problems from other files, so success means it did not grow, not
    // that it is empty.
    const size_t before = errors.size();
    for (const char* required : {"title", "paragraphs"})
        if (!doc.contains(required))
            errors.push_back({file, kEntry, required, "missing; the privacy screen shows it"});
    LoadRecord(file, kEntry, doc, out, errors);
    return errors.size() == before;
}
}   // namespace

bool PrivacyStatementLoader::ReadText(const std::string& text, const std::string& file, PrivacyText& out,
                                      ContentErrors& errors)
{
    nlohmann::json doc;
    return ParseContent(text, file, doc, errors) && ReadJson(doc, file, out, errors);
}

void PrivacyStatementLoader::Validate(const std::string& file, const PrivacyText& statement,
                                      ContentErrors& errors)
{
    if (statement.title.empty())
        errors.push_back({file, kEntry, "title", "empty; the privacy screen needs a heading"});
    if (statement.paragraphs.empty())
        errors.push_back({file, kEntry, "paragraphs", "empty; the statement needs at least one paragraph"});
    // size() counts bytes, so an accented letter in UTF-8 counts as two or more. A title of 20
    // with paragraphs of 500 and 580 makes 1100 and passes; one byte more is refused.
    size_t characters = statement.title.size();
    for (size_t i = 0; i < statement.paragraphs.size(); ++i)
    {
        characters += statement.paragraphs[i].size();
        if (statement.paragraphs[i].empty())
            errors.push_back(
                {file, ElementEntry("paragraphs", i), "", "empty; leave the paragraph out instead"});
    }
    if (characters > kMaxCharacters)
        errors.push_back({file, kEntry, "paragraphs",
                          std::to_string(characters) +
                              " characters; the privacy screen does not scroll and holds " +
                              std::to_string(kMaxCharacters)});
}

bool PrivacyStatementLoader::Load(const std::string& file, ContentErrors& errors)
{
    const size_t before = errors.size();
    nlohmann::json doc;
    PrivacyText loaded;
    if (!ReadContentFile(file, doc, errors) || !ReadJson(doc, file, loaded, errors))
        return false;
    Validate(file, loaded, errors);
    if (errors.size() != before)
        return false;

    // An object already registered is filled in place rather than replaced, so pointers to it stay
    // valid and see the new text.
    PrivacyText* statement = FindPrivacyText();
    if (!statement)
        statement = TheResources().Add(PrivacyText::kResourceName, std::make_unique<PrivacyText>());
    statement->title = std::move(loaded.title);
    statement->paragraphs = std::move(loaded.paragraphs);
    return true;
}
