// The schema migrations compiled into the service, in the order they apply.
#pragma once

#include <string>
#include <vector>

namespace quillmere::service {

struct Migration {
    std::string name;  // "001_init.sql"
    std::string sql;
};

const std::vector<Migration>& migrations();

}  // namespace quillmere::service
