! A first-order reactor, as a model author writes one with the orcarutl module: the
! configuration function USRCFG comes from usrmodel.csv at build time, and USRREG registers
! it with C_FUNLOC (standard Fortran 2018) and the version the build made for it.
subroutine usrreg(iblock, itable)
  use orcarutl
  use, intrinsic :: iso_c_binding, only: c_funloc
  implicit none
  include 'usrcfg_version.fi'
  integer(8) :: iblock, itable, inew, iaddr, iver, ni, nr, i
  integer(8) :: ivals(50)
  real(8) :: rvals(50)
  integer(8), external :: usrcfg
  call usrutl_numints(ni)
  call usrutl_numreals(nr)
  ivals = 99999999
  rvals = 0
  do i = 1, min(nr, 50_8)
    call usrutl_getreal(i, rvals(i))
  end do
  inew = 0
  iver = USRCFG_VERSION
  iaddr = transfer(c_funloc(usrcfg), iaddr)
  itable = usrutl_setconfig(inew, iblock, iaddr, iver, ivals, rvals)
end subroutine

subroutine usrrun(iblock)
  use orcarutl
  implicit none
  integer(8) :: iblock, irc, one, k, n
  real(8) :: v, rate, c
  one = 1
  n = usrutl_symsiz(iblock, -2_8)
  irc = usrutl_get_real_param('V', one, v)
  irc = usrutl_get_real_param('K', one, rate)
  do k = 1, n
    irc = usrutl_get_real_param('CIN', k, c)
    irc = usrutl_set_real_param('COUT', k, c / (1 + rate * v))
  end do
end subroutine
