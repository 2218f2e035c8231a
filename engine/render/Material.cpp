/*
 * Ties each field name a material may have in content to the member it fills; the range given for
 * NoiseScale starts at 0.01, which leaves out zero.
 */
#include "engine/render/Material.h"

#include "engine/ComponentRegistry.h"

namespace hush::engine {

void Material::Register(AssetType& type) {
    type.Field("Color", &Material::Color);
    type.Field("Picture", &Material::Picture);
    type.Field("Tiling", &Material::Tiling);
    type.Field("Noise", &Material::Noise).Range(0, 1);
    type.Field("NoiseScale", &Material::NoiseScale).Range(0.01, 1000);
    type.Field("Emission", &Material::Emission);
    type.Field("Glossiness", &Material::Glossiness).Range(0, 1);
    type.Field("DoubleSided", &Material::DoubleSided);
}

}  // namespace hush::engine
