#version 440
// A soft shadow of the source's shape: its alpha averaged over a 5 x 5 grid `blur` texels
// apart in each direction, times `color`. The item lies under the source, shifted by the
// shadow's offset and grown by the blur.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 color;
    vec2 blur;
    vec2 inset;
};
layout(binding = 1) uniform sampler2D source;

float alphaAt(vec2 uv)
{
    // Outside the source there is nothing to cast a shadow.
    vec2 inside = step(vec2(0.0), uv) * step(uv, vec2(1.0));
    return texture(source, uv).a * inside.x * inside.y;
}

void main()
{
    // The item is the source grown by `inset` (as a fraction of the item) on every side.
    vec2 uv = (qt_TexCoord0 - inset) / (1.0 - 2.0 * inset);
    float sum = 0.0;
    for (int y = -2; y <= 2; ++y) {
        for (int x = -2; x <= 2; ++x)
            sum += alphaAt(uv + vec2(x, y) * 0.5 * blur);
    }
    fragColor = color * (sum / 25.0) * qt_Opacity;
}
