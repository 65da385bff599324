! The registration of a first-order reactor, as a model author writes it in standard Fortran
! with the orcarutl module: the configuration function USRCFG comes from usrmodel.csv at build
! time, and USRREG registers it with the version the build made for it. The function's address
! goes through a type(c_funptr) variable: transfer(c_funloc(usrcfg), iaddr) in one expression
! becomes a constant in read-only data that the loader must patch (a text relocation).
subroutine usrreg(iblock, itable)
  use orcarutl
  use, intrinsic :: iso_c_binding, only: c_funptr, c_funloc
  implicit none
  include 'usrcfg_version.fi'
  integer(8) :: iblock, itable, inew, iaddr, iver, nr, i
  integer(8) :: ivals(50)
  real(8) :: rvals(50)
  integer(8), external :: usrcfg
  type(c_funptr) :: entry
  call usrutl_numreals(nr)
  ivals = 99999999
  rvals = 0
  do i = 1, min(nr, 50_8)
    call usrutl_getreal(i, rvals(i))
  end do
  inew = 0
  iver = USRCFG_VERSION
  entry = c_funloc(usrcfg)
  iaddr = transfer(entry, iaddr)
  itable = usrutl_setconfig(inew, iblock, iaddr, iver, ivals, rvals)
end subroutine
