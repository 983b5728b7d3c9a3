#pragma once

// The sRGB transfer function and the OKLab colour space, shared by every colour readout so that
// the editor and the screen inspector print the same numbers for one colour. Pure; any thread.
namespace OKLab {

struct Lab {
    double L = 0;
    double a = 0;
    double b = 0;
};

// sRGB component (0…1) to linear light, linearised at 0.04045.
double linearFromSRGB(double encoded);
// Linear light to an sRGB component.
double srgbFromLinear(double linear);
// OKLab of an sRGB colour given by its components (0…1).
Lab fromSRGB(double r, double g, double b);

} // namespace OKLab
