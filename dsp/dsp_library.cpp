// Keeps the pedal library non-empty while no pedal has been added yet.
namespace brv { int dspLibraryAnchor = 0; }
