# Writes the numbered migrations in sql/ into a C++ source as raw strings, so the
# executable carries its schema. Run at configure time and again when a file changes.
file(GLOB migration_files "${SQL_DIR}/*.sql")
list(SORT migration_files)
set(body "// Generated from service/sql/*.sql; do not edit.\n#include \"storage/migrations.hpp\"\n\nnamespace quillmere::service {\n\nconst std::vector<Migration>& migrations() {\n    static const std::vector<Migration> list{\n")
foreach(file ${migration_files})
  get_filename_component(name "${file}" NAME)
  file(READ "${file}" sql)
  string(APPEND body "        {\"${name}\", R\"quillmere_sql(${sql})quillmere_sql\"},\n")
endforeach()
string(APPEND body "    };\n    return list;\n}\n\n}  // namespace quillmere::service\n")
file(WRITE "${OUTPUT}.tmp" "${body}")
configure_file("${OUTPUT}.tmp" "${OUTPUT}" COPYONLY)
