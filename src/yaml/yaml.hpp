// YAML documents: the node tree, the reader, the scalar schema and the writer.
#pragma once

#include "yaml/yaml_read.hpp"
#include "yaml/yaml_schema.hpp"
#include "yaml/yaml_simple.hpp"
#include "yaml/yaml_value.hpp"
#include "yaml/yaml_write.hpp"
