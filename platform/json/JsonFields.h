#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zv {

/// The one way the game reads JSON that came from outside (a service's answer). Every read names
/// its field: a field of another kind than asked, out of its range, or missing where it is
/// required logs one line, `<source>: "<field>" <what is wrong>`, and gives nothing, so that the
/// caller goes on with a safe value. Nothing here throws. A line never carries a value of the
/// document (it may be a secret, or text made to look like a log line of its own), only the
/// field's name as the game spells it.
///
/// A reader refers to the document it reads (and the readers it makes refer to parts of it): the
/// document must outlive them.
class JsonFields {
  public:
    /// Whether a missing (or null) field is a fault worth a line.
    enum Need { Optional, Required };

    /// Reads `document` for `source`, the name of where it came from ("Facebook device login").
    JsonFields(const nlohmann::json& document, std::string source);

    /// Parses answer text; anything that is not JSON gives a discarded value (is_discarded()).
    static nlohmann::json Parse(std::string_view text);

    /// The document is a JSON object (only an object has fields).
    bool IsObject() const { return json_->is_object(); }
    /// The field is there and not null.
    bool Has(std::string_view name) const;

    std::optional<std::string> String(std::string_view name, Need need = Optional) const;
    /// A whole number in [min, max]: a JSON number without a fraction, or decimal text (some
    /// services send their numbers as strings).
    std::optional<int64_t> Integer(std::string_view name, int64_t min, int64_t max,
                                   Need need = Optional) const;
    /// A finite number in [min, max].
    std::optional<double> Number(std::string_view name, double min, double max,
                                 Need need = Optional) const;
    std::optional<bool> Bool(std::string_view name, Need need = Optional) const;

    /// The object `name`, read with the field names prefixed ("Credentials.SecretKey"); an
    /// object without fields when it is missing or of another kind.
    JsonFields Object(std::string_view name, Need need = Optional) const;
    /// The objects of the array `name`, in order ("Items[2].Time"); entries of another kind are
    /// skipped, with one line for the whole array.
    std::vector<JsonFields> Objects(std::string_view name, Need need = Optional) const;
    /// The strings of the array `name`; entries of another kind are skipped, with one line.
    std::vector<std::string> Strings(std::string_view name, Need need = Optional) const;

    /// The document itself, to pass on whole (a key sent back to the service, say).
    const nlohmann::json& json() const { return *json_; }
    /// Where this reader sits in the document ("Credentials"); empty at the top.
    const std::string& path() const { return path_; }
    const std::string& source() const { return source_; }

    /// Logs one line about the field `name`, one of the right kind that the caller refuses
    /// ("is not a Facebook user id"), in the same form as the reads' own lines.
    void Reject(std::string_view name, std::string_view what) const;
    /// Logs one line about this reader's document as a whole ("is not an object").
    void Complain(std::string_view what) const;

  private:
    JsonFields(const nlohmann::json& document, std::string source, std::string path);
    // The field, or null when it is missing or null (a line when it is required); a field of
    // another kind than `kind` logs a line and gives null too.
    const nlohmann::json* Find(std::string_view name, Need need, nlohmann::json::value_t kind,
                               const char* kindName) const;
    std::string Field(std::string_view name) const;

    const nlohmann::json* json_;
    std::string source_;
    std::string path_;
};

}  // namespace zv
