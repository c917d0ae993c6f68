// Arbitrary bytes as a Shader XML file, translated through the shader
// tool's driver for every target, and again at every other level for the
// targets that have levels: reader, preprocessor, parser and translators,
// as zk-shader-tool runs them (see shader_translate_fuzz_setup.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/shader_translate_fuzz_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ZKFuzzShader::InputFileSystem& files = ZKFuzzShader::SetUpInput();
    files.Serve(data, size);
    for (int level_row = 0; level_row < ShaderTool::kLevelCount; ++level_row)
        ZKFuzzShader::TranslateAtLevel(ZKFuzzShader::Driver(), level_row, false);
    return 0;
}
