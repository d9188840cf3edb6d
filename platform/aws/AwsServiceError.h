#pragma once
#include <string>

namespace zv {

/// An AWS JSON error answer read the way the services write it: the error name comes from the
/// x-amzn-ErrorType header, else the body's "code"/"Code", else its "__type", keeping the part
/// after '#' and before ':'; the message from "message" or "Message".
struct AwsServiceError {
    std::string name;
    std::string message;

    /// `errorTypeHeader` is the x-amzn-ErrorType header ("" when absent). With no message in
    /// the answer, the message says "<service> answered HTTP <status> <name>".
    static AwsServiceError Parse(long status, const std::string& errorTypeHeader,
                                 const std::string& body,
                                 const std::string& service = "the service");
};

}  // namespace zv
