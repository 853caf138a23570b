#version 440
// A glow around a rounded rectangle, drawn as the rectangle (grown by `spread` x `glowRadius`)
// blurred with a Gaussian of deviation 2 x `glowRadius`: the normal distribution's tail is
// taken from its logistic approximation. The item is the rectangle grown by `margin` on every side.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 color;
    vec2 size;
    float margin;
    float cornerRadius;
    float glowRadius;
    float spread;
};

void main()
{
    vec2 half_box = 0.5 * size - margin;
    vec2 q = abs(qt_TexCoord0 * size - 0.5 * size) - half_box + cornerRadius;
    float outside = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - cornerRadius;
    float deviations = (outside - spread * glowRadius) / max(2.0 * glowRadius, 0.001);
    fragColor = color * (1.0 / (1.0 + exp(1.702 * deviations))) * qt_Opacity;
}
